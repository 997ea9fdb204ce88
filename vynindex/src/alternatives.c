/* Loading and looking up the singer alternatives.
 *
 * A line is upper-cased into one half of a buffer on the stack and cut into
 * words into the other half, exactly as search texts are, so that keys meet
 * the words of the upper-cased singer names they are looked up with.  The
 * buffer is each call's own: a catalogue open and an index build load the
 * same file on two threads at once. */
#define _POSIX_C_SOURCE 200809L
#include "alternatives.h"

#include <assert.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include "stringlist.h"
#include "tokenizer.h"
#include "tstunicode.h"

#define LINE_BUFFER_HALF 4096

/* Puts one more alternative in front of the key's list. */
static void *insert_singer_fn(void *old_value, void *value)
{
    string_list_t *list = vyn__string_list_append(old_value, value);
    if (!list) {
        /* Out of memory: the word is dropped, the list stays. */
        free(value);
        return old_value;
    }
    return list;
}

static void free_singer_list(void *value)
{
    vyn__string_list_free(value, 1);
}

/* Adds the words of one line; 0 or 12. */
static int add_line(tst_t *tree, const char *line)
{
    char buffer[2 * LINE_BUFFER_HALF];
    char *line_words[SEARCH_MAX_LINE_WORDS + 1];
    vyn__utf8_to_upper_case(line, buffer, LINE_BUFFER_HALF);
    char **words = vyn__search_tokenize_lines(buffer + LINE_BUFFER_HALF, LINE_BUFFER_HALF, buffer,
                                              line_words);
    if (!words[0] || !words[1])
        return 0;
    for (size_t k = 1; words[k]; k++) {
        char *copy = strdup(words[k]);
        if (!copy)
            return VYN_INDEX_E_NOMEM;
        vyn__tst_insert(tree, words[0], copy, insert_singer_fn);
    }
    return 0;
}

static int make_holder(tst_t *tree, vyn_alternatives_t **holder)
{
    vyn_alternatives_t *made = malloc(sizeof *made);
    if (!made) {
        vyn__tst_free(tree, free_singer_list);
        return VYN_INDEX_E_NOMEM;
    }
    made->tree = tree;
    *holder = made;
    return 0;
}

int vyn__alternatives_load(const char *path, vyn_alternatives_t **holder)
{
    assert(path && holder);
    FILE *stream = fopen(path, "r");
    if (!stream)
        return errno;
    tst_t *tree = vyn__tst_make(TST_OPTION_UTF8);
    if (!tree) {
        fclose(stream);
        return VYN_INDEX_E_NOMEM;
    }
    char *line = NULL;
    size_t capacity = 0;
    int rc = 0;
    while (rc == 0 && getline(&line, &capacity, stream) >= 0)
        rc = add_line(tree, line);
    free(line);
    fclose(stream);
    if (rc != 0) {
        vyn__tst_free(tree, free_singer_list);
        return rc;
    }
    return make_holder(tree, holder);
}

int vyn__alternatives_load_buffer(const char *data, size_t size, vyn_alternatives_t **holder)
{
    assert((data || size == 0) && holder);
    tst_t *tree = vyn__tst_make(TST_OPTION_UTF8);
    if (!tree)
        return VYN_INDEX_E_NOMEM;
    int rc = 0;
    size_t start = 0;
    while (rc == 0 && start < size) {
        const char *newline = memchr(data + start, '\n', size - start);
        size_t end = newline ? (size_t)(newline - data) + 1 : size;
        char *line = malloc(end - start + 1);
        if (!line) {
            rc = VYN_INDEX_E_NOMEM;
            break;
        }
        memcpy(line, data + start, end - start);
        line[end - start] = 0;
        rc = add_line(tree, line);
        free(line);
        start = end;
    }
    if (rc != 0) {
        vyn__tst_free(tree, free_singer_list);
        return rc;
    }
    return make_holder(tree, holder);
}

/* The exact search hands over the key's list. */
static void search_singer_fn(void *context, void *value)
{
    *(string_list_t **)context = value;
}

char **vyn__alternatives_find(const vyn_alternatives_t *holder, const char *word)
{
    assert(word);
    if (!holder)
        return NULL;
    string_list_t *list = NULL;
    if (!vyn__tst_search(holder->tree, word, TST_SEARCH_EXACT, &list, search_singer_fn) || !list)
        return NULL;
    /* The list is newest first; the array gives the file order. */
    size_t length = vyn__string_list_length(list);
    char **array = malloc((length + 1) * sizeof *array);
    if (!array)
        return NULL;
    array[length] = NULL;
    for (size_t i = length; list; list = list->next)
        array[--i] = list->text;
    return array;
}

void vyn__alternatives_free(vyn_alternatives_t **holder)
{
    assert(holder);
    if (!*holder)
        return;
    vyn__tst_free((*holder)->tree, free_singer_list);
    free(*holder);
    *holder = NULL;
}
