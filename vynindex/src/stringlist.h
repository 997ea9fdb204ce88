/* Singly linked lists of texts; new nodes go to the front.  The singer
 * alternatives keep one list per key word. */
#ifndef VYNINDEX_STRINGLIST_H
#define VYNINDEX_STRINGLIST_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct string_list {
    char *text;
    struct string_list *next;
} string_list_t;

/* New node holding text in front of list; returns the new head, or null
 * when memory runs out (list is then unchanged and still the caller's). */
string_list_t *vyn__string_list_append(string_list_t *list, char *text);
/* Frees the nodes, and the texts too when free_texts is non-zero. */
void vyn__string_list_free(string_list_t *list, int free_texts);
size_t vyn__string_list_length(const string_list_t *list);
/* New null-terminated array of the texts in list order (room for length + 2
 * pointers), or null when memory runs out.  The caller frees the array, not
 * the texts. */
char **vyn__string_list_to_array(const string_list_t *list);

#ifdef __cplusplus
}
#endif

#endif /* VYNINDEX_STRINGLIST_H */
