/* Singly linked lists of texts, new nodes in front. */
#include "stringlist.h"

#include <stdlib.h>

string_list_t *vyn__string_list_append(string_list_t *list, char *text)
{
    string_list_t *node = malloc(sizeof *node);
    if (!node)
        return NULL;
    node->text = text;
    /* Each node goes in front, so texts added one by one come back newest first here and in the
       array. */
    node->next = list;
    return node;
}

void vyn__string_list_free(string_list_t *list, int free_texts)
{
    while (list) {
        /* Read next before freeing the node, since the node's memory is gone after free(list). */
        string_list_t *next = list->next;
        if (free_texts)
            free(list->text);
        free(list);
        list = next;
    }
}

size_t vyn__string_list_length(const string_list_t *list)
{
    size_t n = 0;
    for (; list; list = list->next)
        ++n;
    return n;
}

char **vyn__string_list_to_array(const string_list_t *list)
{
    size_t n = vyn__string_list_length(list);
    /* The null written after the last text takes one of the two spare slots. */
    char **array = malloc((n + 2) * sizeof *array);
    if (!array)
        return NULL;
    size_t i = 0;
    for (; list; list = list->next)
        array[i++] = list->text;
    /* An empty list gives an array holding only this null. */
    array[i] = NULL;
    return array;
}
