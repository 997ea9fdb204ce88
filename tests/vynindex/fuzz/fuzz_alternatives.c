/* Fuzz target of the singer alternatives loader.
 *
 * "alternate.txt" comes from the device as it is: any bytes must load into
 * alternatives that can be looked up and freed. */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "alternatives.h"
#include "tokenizer.h"

static void look_up(const vyn_alternatives_t *holder, const char *word)
{
    char **found = vyn__alternatives_find(holder, word);
    if (!found)
        return;
    for (size_t i = 0; found[i]; i++)
        if (strlen(found[i]) == 0)
            abort(); /* alternatives are words, never empty */
    free(found);
}

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    vyn_alternatives_t *holder = NULL;
    if (vyn__alternatives_load_buffer((const char *)data, size, &holder) != 0)
        return 0;
    look_up(holder, "ALPHA");
    look_up(holder, "");
    /* Every word of the input's first 4 KiB, as keys are found. */
    char text[4096], words[4096];
    size_t n = size < sizeof text - 1 ? size : sizeof text - 1;
    memcpy(text, data, n);
    text[n] = 0;
    size_t length = 0;
    vyn__search_tokenize_buffer(words, sizeof words, text, &length);
    const char *cursor = words;
    const char *word;
    while ((word = vyn__search_next_word(&cursor, words + length)) != NULL)
        look_up(holder, word);
    vyn__alternatives_free(&holder);
    if (holder)
        abort();
    return 0;
}
