/* The word index and its ranked query.
 *
 * Every tag holds a tree of words whose values are song number sets.  A
 * query cuts its text into at most nine words, looks every word up in every
 * enabled tag (exactly, or else near and by prefix), intersects the songs
 * word by word in fixed bit sets and weighs each song by the kind and
 * number of its hits. */
#include "vynsearch.h"

#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "forgiving.h"
#include "radixsort.h"
#include "tokenizer.h"
#include "tstunicode.h"

#define INITIAL_RESULT_CAPACITY 1000
#define FUZZY_FACTOR 0.75

vyn_index_t *vyn__make_vyn_index(void)
{
    vyn_index_t *index = calloc(1, sizeof *index);
    if (!index)
        return NULL;
    index->candidates = vyn__make_num_set(VYN_INDEX_NUMBER_POWER);
    index->matches = vyn__make_num_set(VYN_INDEX_NUMBER_POWER);
    index->saved = vyn__make_num_set(VYN_INDEX_NUMBER_POWER);
    index->weights = calloc(VYN_INDEX_NUMBER_LIMIT, sizeof *index->weights);
    index->touched = calloc(VYN_INDEX_NUMBER_LIMIT, sizeof *index->touched);
    if (!index->candidates || !index->matches || !index->saved || !index->weights ||
        !index->touched) {
        vyn__free_vyn_index(index);
        return NULL;
    }
    return index;
}

void vyn__free_vyn_index(vyn_index_t *index)
{
    if (!index)
        return;
    vyn__num_set_free(index->candidates);
    vyn__num_set_free(index->matches);
    vyn__num_set_free(index->saved);
    vyn__forgiving_free(index->forgiving);
    vyn_index_tag_t *tag = index->tags;
    while (tag) {
        vyn_index_tag_t *next = tag->next;
        vyn__tst_free(tag->tree, vyn__tst_set_value_free);
        free(tag);
        tag = next;
    }
    free(index->results);
    free(index->weights);
    free(index->touched);
    free(index->folded);
    free(index);
}

static vyn_index_tag_t *find_tag(const vyn_index_t *index, const char *name)
{
    for (vyn_index_tag_t *tag = index->tags; tag; tag = tag->next)
        if (strncmp(tag->name, name, VYN_INDEX_TAG_NAME_SIZE - 1) == 0)
            return tag;
    return NULL;
}

vyn_index_tag_t *vyn_index_tag(vyn_index_t *index, const char *name)
{
    assert(index && name);
    vyn_index_tag_t *tag = find_tag(index, name);
    if (tag)
        return tag;
    tag = calloc(1, sizeof *tag);
    if (!tag)
        return NULL;
    strncpy(tag->name, name, VYN_INDEX_TAG_NAME_SIZE - 1);
    tag->tree = vyn__tst_make(TST_OPTION_UTF8);
    if (!tag->tree) {
        free(tag);
        return NULL;
    }
    tag->next = index->tags;
    index->tags = tag;
    return tag;
}

/* The value passed through vyn__tst_insert is a pointer to the song number. */
static void *add_number_to_set(void *old_value, void *value)
{
    int64_t number = *(const int64_t *)value;
    if (!old_value)
        return vyn__tst_make_set1(number);
    /* Songs are indexed in ascending number order, so a word met again in
     * the same song finds its number as the set's largest value: no need
     * to search the set for it. */
    uint32_t length = vyn__tst_set_length(old_value);
    if (length > 0 && vyn__tst_set_at(old_value, length - 1) == number)
        return old_value;
    return vyn__tst_set_insert(old_value, number);
}

/* The upper-cased text; the text itself when memory runs out. */
static const char *fold_text(vyn_index_t *index, const char *text)
{
    const char *folded =
        vyn__utf8_to_upper_case_whole(text, &index->folded, &index->folded_capacity);
    return folded ? folded : text;
}

size_t vyn_index_add(vyn_index_t *index, vyn_index_tag_t *tag, int64_t number, const char *text)
{
    assert(index && tag && text);
    const char *folded = fold_text(index, text);
    /* Filtering can at most double a text (a stray byte becomes a two-byte
     * character); a text that may not fit the index's buffer gets one of
     * its own, so that long lyrics are indexed whole. */
    size_t needed = 2 * strlen(folded) + 1;
    char *words_buffer = index->text;
    size_t words_size = sizeof index->text;
    char *own = NULL;
    if (needed > words_size && (own = malloc(needed)) != NULL) {
        words_buffer = own;
        words_size = needed;
    }
    size_t length = 0;
    size_t words = vyn__search_tokenize_buffer(words_buffer, words_size, folded, &length);
    const char *cursor = words_buffer, *end = words_buffer + length;
    const char *word;
    while ((word = vyn__search_next_word(&cursor, end)) != NULL)
        vyn__tst_insert(tag->tree, word, &number, add_number_to_set);
    free(own);
    return words;
}

int vyn__fuzzy_distance(const char *word)
{
    size_t length = vyn__tst_utf8_strlen(word);
    if (length < 3)
        return 0;
    double d = (double)length * (1.0 - FUZZY_FACTOR);
    return d >= 3.0 ? 3 : (int)d;
}

/* Where the songs of one word search go, and with which hit weight. */
typedef struct word_hits {
    vyn_index_t *index;
    num_set_t *target;
    uint32_t weight;
} word_hits_t;

static void accumulate_weight(word_hits_t *hits, int64_t number)
{
    /* Numbers beyond the sets never become candidates, so their weight is
     * never read. */
    if (number < 0 || number >= (int64_t)VYN_INDEX_NUMBER_LIMIT)
        return;
    vyn__num_set_insert(hits->target, (uint64_t)number);
    uint32_t *stored = &hits->index->weights[number];
    uint32_t w = hits->weight, c = *stored;
    if (c == 0)
        hits->index->touched[hits->index->touched_count++] = (uint32_t)number;
    /* An exact title or artist hit counts one more in bits 23 up; the flags
     * below stay as they are, so that the weight is the same whatever the
     * order of the words that made it. */
    if (w & VYN_WEIGHT_EXACT_TITLE)
        *stored = ((((c >> 23) + 1) << 23) | (c & VYN_WEIGHT_FLAGS));
    else
        *stored = w | c;
}

static void search_word_unite_set(void *context, void *value)
{
    word_hits_t *hits = context;
    const tst_set_t *set = value;
    uint32_t length = vyn__tst_set_length(set);
    for (uint32_t i = 0; i < length; i++)
        accumulate_weight(hits, vyn__tst_set_at(set, i));
}

/* Looks one word up in one tag: exactly, or else near and by prefix.  A
 * word still being typed (the query's last) is also taken as a prefix when
 * it is a whole word, so that what the user is typing towards stays in
 * view, below the exact hits. */
static void search_word(vyn_index_t *index, vyn_index_tag_t *tag, const char *word, int being_typed,
                        num_set_t *target)
{
    int lyrics = strcmp(tag->name, "lyrics") == 0;
    word_hits_t hits = {index, target, lyrics ? VYN_WEIGHT_EXACT_LYRICS : VYN_WEIGHT_EXACT_TITLE};
    int exact = vyn__tst_search(tag->tree, word, TST_SEARCH_EXACT, &hits, search_word_unite_set);
    if (exact && !being_typed)
        return;
    hits.weight = lyrics ? VYN_WEIGHT_NEAR_LYRICS : VYN_WEIGHT_NEAR_TITLE;
    if (!exact)
        vyn__tst_search(tag->tree, word, TST_SEARCH_NEAR | vyn__fuzzy_distance(word), &hits,
                        search_word_unite_set);
    if (vyn__tst_utf8_strlen(word) >= 3)
        vyn__tst_search(tag->tree, word, TST_SEARCH_PREFIX | (exact ? TST_SEARCH_LONGER : 0), &hits,
                        search_word_unite_set);
}

static void search_word_in_tags(vyn_index_t *index, vyn_index_tag_t **tags, unsigned tag_bits,
                                const char *word, int being_typed, num_set_t *target)
{
    for (unsigned k = 0; k < 3; k++)
        if ((tag_bits & (1u << k)) && tags[k])
            search_word(index, tags[k], word, being_typed, target);
}

static int num_set_is_empty(const num_set_t *s)
{
    uint32_t first;
    return vyn__num_set_to_list(s, &first, 1) == 0;
}

static void copy_num_set(num_set_t *dst, const num_set_t *src)
{
    vyn__num_set_clear(dst);
    vyn__num_set_union(dst, src);
}

/* Makes room for n entries; 0 or 12. */
static int reserve_results(vyn_index_t *index, size_t n)
{
    if (n <= index->result_capacity && index->results)
        return 0;
    size_t capacity = index->result_capacity ? index->result_capacity : INITIAL_RESULT_CAPACITY;
    while (capacity < n)
        capacity *= 2;
    uint32_t *grown = realloc(index->results, capacity * sizeof *grown);
    if (!grown)
        return VYN_INDEX_E_NOMEM;
    index->results = grown;
    index->result_capacity = (uint32_t)capacity;
    return 0;
}

static void clear_weights(vyn_index_t *index)
{
    for (uint32_t i = 0; i < index->touched_count; i++)
        index->weights[index->touched[i]] = 0;
    index->touched_count = 0;
}

size_t vyn__index_query_unsorted(vyn_index_t *index, const char *text, unsigned tag_bits)
{
    assert(index && text);
    char *line_words[SEARCH_MAX_LINE_WORDS + 1];
    char **words = vyn__search_tokenize_lines(index->text, sizeof index->text,
                                              fold_text(index, text), line_words);
    clear_weights(index);
    vyn_index_tag_t *tags[3] = {vyn_index_tag(index, "title"), vyn_index_tag(index, "artist"),
                                vyn_index_tag(index, "lyrics")};

    vyn__num_set_clear(index->candidates);
    if (words[0]) {
        search_word_in_tags(index, tags, tag_bits, words[0], !words[1], index->candidates);
        vyn__forgiving_keep_matches(index, 0, index->candidates);
    }
    /* The words after the first; none when there is no first. */
    for (size_t k = 1; words[0] && words[k]; k++) {
        vyn__num_set_clear(index->matches);
        search_word_in_tags(index, tags, tag_bits, words[k], !words[k + 1], index->matches);
        vyn__forgiving_keep_matches(index, k, index->matches);
        if (words[k + 1]) {
            vyn__num_set_intersection(index->candidates, index->matches);
            continue;
        }
        /* The final word narrows the result but never empties it: it is
         * often still being typed. */
        copy_num_set(index->saved, index->candidates);
        vyn__num_set_intersection(index->candidates, index->matches);
        if (num_set_is_empty(index->candidates))
            copy_num_set(index->candidates, index->saved);
    }
    vyn__forgiving_extend(index, text, words, tag_bits);

    index->result_count = 0;
    if (reserve_results(index, INITIAL_RESULT_CAPACITY) != 0)
        return 0;
    /* Listing into the array as it is tells the count too; only when it
     * fills up is the array grown and the listing repeated. */
    size_t count;
    while ((count = vyn__num_set_to_list(index->candidates, index->results,
                                         index->result_capacity)) == index->result_capacity) {
        if (reserve_results(index, (size_t)index->result_capacity * 2) != 0)
            return 0;
    }
    for (size_t i = 0; i < count; i++)
        index->results[i] |= index->weights[index->results[i]];
    index->result_count = (uint32_t)count;
    return vyn__forgiving_finish(index, count);
}

static int compare_entries_descending(const void *a, const void *b)
{
    uint32_t x = *(const uint32_t *)a, y = *(const uint32_t *)b;
    return (x < y) - (x > y);
}

size_t vyn_index_query(vyn_index_t *index, const char *text, unsigned tag_bits)
{
    size_t count = vyn__index_query_unsorted(index, text, tag_bits);
    size_t primary = vyn_index_result_primary(index);
    uint32_t *parts[2] = {index->results, index->results + primary};
    size_t sizes[2] = {primary, count - primary};
    for (int p = 0; p < 2; p++)
        if (vyn__radix_sort_u32_desc(parts[p], sizes[p]) != 0)
            qsort(parts[p], sizes[p], sizeof *index->results, compare_entries_descending);
    return count;
}

uint32_t vyn_index_result_at(const vyn_index_t *index, size_t i)
{
    assert(index);
    if (i >= index->result_count)
        return 0xFFFFFFFFu;
    return index->results[i];
}
