/* The forgiving reading of a query (see forgiving.h for what it finds and
 * how it ranks).
 *
 * The plain query has already looked every word up; its per-word song sets
 * are kept (vyn__forgiving_keep_matches), so that the forgiving reading only
 * adds what it finds itself: the same intersection of words is then formed
 * a second time, over the plain sets widened by the forgiven hits, and
 * compared with the plain result. */
#include "forgiving.h"

#include <stdlib.h>
#include <string.h>

#include "keyboardlayout.h"
#include "slipsearch.h"
#include "tokenizer.h"
#include "translit.h"
#include "tstunicode.h"

#define FORGIVEN_TITLE 1u
#define FORGIVEN_LYRICS 2u
#define TEXT_SIZE 4096
#define MAX_PARTS SEARCH_MAX_LINE_WORDS

enum {
    MODE_PLAIN = 0,
    MODE_ADDED = 1,
    MODE_REPLACED = 2
};

/* One word of the forgiving reading: a word of the plain query (word >= 0)
 * or a word of another layout's reading (text). */
typedef struct reading_word {
    int word;
    const char *text;
} reading_word_t;

struct forgiving {
    translit_t *translit;
    num_set_t *kept[SEARCH_MAX_LINE_WORDS];
    /* The forgiven hits of each word of the forgiving reading. */
    num_set_t *forgiven[SEARCH_MAX_LINE_WORDS];
    num_set_t *candidates;
    num_set_t *saved;
    num_set_t *extra;
    /* The songs with forgiven hits in title or artist, and in the lyrics. */
    num_set_t *forgiven_title;
    num_set_t *forgiven_lyrics;
    uint32_t hits;
    int mode;
    size_t primary;
    char part[TEXT_SIZE];
    char upper[TEXT_SIZE];
    char words[TEXT_SIZE];
    char layout[TEXT_SIZE];
    char layout_words[TEXT_SIZE];
    size_t layout_used;
};

void vyn__forgiving_free(forgiving_t *f)
{
    if (!f)
        return;
    vyn__translit_free(f->translit);
    for (size_t k = 0; k < SEARCH_MAX_LINE_WORDS; ++k) {
        vyn__num_set_free(f->kept[k]);
        vyn__num_set_free(f->forgiven[k]);
    }
    vyn__num_set_free(f->candidates);
    vyn__num_set_free(f->saved);
    vyn__num_set_free(f->extra);
    vyn__num_set_free(f->forgiven_title);
    vyn__num_set_free(f->forgiven_lyrics);
    free(f);
}

/* The state is made on the first query: an index that is only built and
 * saved never needs it. */
static forgiving_t *state_of(vyn_index_t *index)
{
    if (index->forgiving)
        return index->forgiving;
    forgiving_t *f = calloc(1, sizeof *f);
    if (!f)
        return NULL;
    int ok = (f->translit = vyn__translit_make()) &&
             (f->candidates = vyn__make_num_set(VYN_INDEX_NUMBER_POWER)) &&
             (f->saved = vyn__make_num_set(VYN_INDEX_NUMBER_POWER)) &&
             (f->extra = vyn__make_num_set(VYN_INDEX_NUMBER_POWER)) &&
             (f->forgiven_title = vyn__make_num_set(VYN_INDEX_NUMBER_POWER)) &&
             (f->forgiven_lyrics = vyn__make_num_set(VYN_INDEX_NUMBER_POWER));
    if (!ok) {
        vyn__forgiving_free(f);
        return NULL;
    }
    index->forgiving = f;
    return f;
}

translit_t *vyn__forgiving_translit(vyn_index_t *index)
{
    forgiving_t *f = state_of(index);
    return f ? f->translit : NULL;
}

static void copy_set(num_set_t *dst, const num_set_t *src)
{
    vyn__num_set_clear(dst);
    vyn__num_set_union(dst, src);
}

static int set_is_empty(const num_set_t *s)
{
    uint32_t first;
    return vyn__num_set_to_list(s, &first, 1) == 0;
}

/* A set per word of the query, made when a query first has that many
 * words; a lost allocation leaves the query unforgiven. */
void vyn__forgiving_keep_matches(vyn_index_t *index, size_t k, const num_set_t *matches)
{
    forgiving_t *f = state_of(index);
    if (!f || k >= SEARCH_MAX_LINE_WORDS)
        return;
    if (!f->kept[k])
        f->kept[k] = vyn__make_num_set(VYN_INDEX_NUMBER_POWER);
    if (f->kept[k])
        copy_set(f->kept[k], matches);
}

/* ---- hits --------------------------------------------------------------- */

typedef struct forgiven_hits {
    forgiving_t *f;
    num_set_t *target;
    uint8_t kind;
} forgiven_hits_t;

static void add_hits(void *context, void *value)
{
    forgiven_hits_t *hits = context;
    forgiving_t *f = hits->f;
    const tst_set_t *set = value;
    uint32_t length = vyn__tst_set_length(set);
    for (uint32_t i = 0; i < length; ++i) {
        int64_t n = vyn__tst_set_at(set, i);
        if (n < 0 || n >= (int64_t)VYN_INDEX_NUMBER_LIMIT)
            continue;
        vyn__num_set_insert(hits->target, (uint64_t)n);
        vyn__num_set_insert(hits->kind == FORGIVEN_LYRICS ? f->forgiven_lyrics : f->forgiven_title,
                            (uint64_t)n);
        ++f->hits;
    }
}

static void clear_flags(forgiving_t *f)
{
    vyn__num_set_clear(f->forgiven_title);
    vyn__num_set_clear(f->forgiven_lyrics);
    f->hits = 0;
}

/* The query's tags by bit (title 1, artist 2, lyrics 4), null where a tag
 * is missing or not asked for. */
static const vyn_index_tag_t *find_tag(const vyn_index_t *index, const char *name)
{
    for (const vyn_index_tag_t *tag = index->tags; tag; tag = tag->next)
        if (strncmp(tag->name, name, VYN_INDEX_TAG_NAME_SIZE) == 0)
            return tag;
    return NULL;
}

static const char *const tag_names[3] = {"title", "artist", "lyrics"};

static int has_exact(const vyn_index_t *index, unsigned tag_bits, const char *word)
{
    for (unsigned t = 0; t < 3; ++t) {
        const vyn_index_tag_t *tag = (tag_bits & (1u << t)) ? find_tag(index, tag_names[t]) : NULL;
        if (tag && vyn__tst_search(tag->tree, word, TST_SEARCH_EXACT, NULL, NULL))
            return 1;
    }
    return 0;
}

static void note_found(void *context, void *value)
{
    (void)value;
    *(int *)context = 1;
}

/* Whether some word begins with word (the prefix search's own result only
 * tells that its first letter is known). */
static int has_prefix(const vyn_index_t *index, unsigned tag_bits, const char *word)
{
    int found = 0;
    for (unsigned t = 0; t < 3 && !found; ++t) {
        const vyn_index_tag_t *tag = (tag_bits & (1u << t)) ? find_tag(index, tag_names[t]) : NULL;
        if (tag)
            vyn__tst_search(tag->tree, word, TST_SEARCH_PREFIX, &found, note_found);
    }
    return found;
}

static int slip_distance(size_t length)
{
    size_t two_from = FORGIVING_TWO_SLIPS_FROM;
    return two_from != 0 && length >= two_from ? 2 : 1;
}

/* Slips and transliterations of a plain word that no asked tag holds as
 * typed: a word found somewhere is what the user meant. */
static void forgive_word(forgiving_t *f, const vyn_index_t *index, unsigned tag_bits,
                         const char *word, num_set_t *target)
{
    if (has_exact(index, tag_bits, word))
        return;
    size_t length = vyn__tst_utf8_strlen(word);
    char key[TRANSLIT_KEY_SIZE];
    translit_script_t script = TRANSLIT_NONE;
    int keyed = 0;
    for (unsigned t = 0; t < 3; ++t) {
        const vyn_index_tag_t *tag = (tag_bits & (1u << t)) ? find_tag(index, tag_names[t]) : NULL;
        if (!tag)
            continue;
        forgiven_hits_t hits = {f, target, t == 2 ? FORGIVEN_LYRICS : FORGIVEN_TITLE};
        if (length >= FORGIVING_SLIP_FROM)
            vyn__slip_search(tag->tree, word, slip_distance(length), &hits, add_hits);
        if (t == 2)
            continue;
        /* A Latin word looks among the keys of Cyrillic words, and the
         * other way round. */
        if (!keyed) {
            script = vyn__translit_key(f->translit, word, key);
            keyed = 1;
        }
        if (script == TRANSLIT_NONE)
            continue;
        char name[VYN_INDEX_TAG_NAME_SIZE];
        vyn__translit_tag_name(tag_names[t],
                               script == TRANSLIT_LATIN ? TRANSLIT_CYRILLIC : TRANSLIT_LATIN, name);
        const vyn_index_tag_t *keys = find_tag(index, name);
        if (keys)
            vyn__tst_search(keys->tree, key, TST_SEARCH_EXACT, &hits, add_hits);
    }
}

/* A word of the other layout: its exact hits, and for the query's last
 * word (still being typed) the words it begins. */
static void layout_word(forgiving_t *f, const vyn_index_t *index, unsigned tag_bits,
                        const char *word, int last, num_set_t *target)
{
    for (unsigned t = 0; t < 3; ++t) {
        const vyn_index_tag_t *tag = (tag_bits & (1u << t)) ? find_tag(index, tag_names[t]) : NULL;
        if (!tag)
            continue;
        forgiven_hits_t hits = {f, target, t == 2 ? FORGIVEN_LYRICS : FORGIVEN_TITLE};
        if (!vyn__tst_search(tag->tree, word, TST_SEARCH_EXACT, &hits, add_hits) && last &&
            vyn__tst_utf8_strlen(word) >= 3)
            vyn__tst_search(tag->tree, word, TST_SEARCH_PREFIX, &hits, add_hits);
    }
    /* Reading the text the other way is forgiving even when it finds
     * nothing: the plain reading of the part is dropped. */
    ++f->hits;
}

/* ---- reading the query again --------------------------------------------- */

static int is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

/* Cuts the part into words in buf; the words, at most max, into out.
 * Returns the count, or (size_t)-1 when there are more than max. */
static size_t part_words(char *buf, const char *part, const char **out, size_t max)
{
    size_t length = 0;
    vyn__search_tokenize_buffer(buf, TEXT_SIZE, part, &length);
    const char *cursor = buf, *end = buf + length, *word;
    size_t n = 0;
    while ((word = vyn__search_next_word(&cursor, end)) != NULL) {
        if (n == max)
            return (size_t)-1;
        out[n++] = word;
    }
    return n;
}

/* The words of the forgiving reading, each plain word or a word of the
 * other layout, in query order.  Returns their count; 0 when the text does
 * not cut into the plain words the same way (nothing is then forgiven). */
static size_t read_again(forgiving_t *f, const vyn_index_t *index, const char *text,
                         char *const *words, unsigned tag_bits, reading_word_t *reading)
{
    size_t plain = 0;
    while (words[plain])
        ++plain;
    size_t count = 0, next_word = 0;
    f->layout_used = 0;
    const char *p = text;
    while (*p && next_word < plain) {
        while (is_blank(*p))
            ++p;
        const char *start = p;
        while (*p && !is_blank(*p))
            ++p;
        size_t length = (size_t)(p - start);
        if (length == 0)
            break;
        if (length >= TEXT_SIZE)
            return 0;
        memcpy(f->part, start, length);
        f->part[length] = 0;
        /* Cut as the query itself was: upper-cased, then filtered. */
        const char *own[SEARCH_MAX_LINE_WORDS];
        vyn__utf8_to_upper_case(f->part, f->upper, TEXT_SIZE);
        size_t n = part_words(f->words, f->upper, own, plain - next_word);
        if (n == (size_t)-1)
            n = plain - next_word; /* the plain query stops inside this part */
        for (size_t i = 0; i < n; ++i)
            if (strcmp(own[i], words[next_word + i]) != 0)
                return 0;
        int exact = 1;
        for (size_t i = 0; i < n && exact; ++i)
            exact = has_exact(index, tag_bits, own[i]);
        int last_part = next_word + n == plain;
        const char *other[SEARCH_MAX_LINE_WORDS];
        size_t m = 0;
        if (!exact && n > 0 && vyn__keyboard_other_layout(f->part, f->layout, TEXT_SIZE) > 0) {
            char *store = f->layout_words + f->layout_used;
            size_t room = TEXT_SIZE - f->layout_used;
            size_t len = 0;
            if (room > 1) {
                vyn__search_tokenize_buffer(store, room, f->layout, &len);
                const char *cursor = store, *end = store + len, *word;
                while ((word = vyn__search_next_word(&cursor, end)) != NULL &&
                       m < SEARCH_MAX_LINE_WORDS)
                    other[m++] = word;
                if (word)
                    m = 0;
            }
            /* The other reading wins when it finds exact hits (the last
             * word may still be half typed). */
            for (size_t i = 0; i < m; ++i) {
                int finds = has_exact(index, tag_bits, other[i]) ||
                            (last_part && i + 1 == m && vyn__tst_utf8_strlen(other[i]) >= 3 &&
                             has_prefix(index, tag_bits, other[i]));
                if (!finds)
                    m = 0;
            }
            if (m > 0)
                f->layout_used += len + 1;
        }
        if (m > 0) {
            for (size_t i = 0; i < m && count < SEARCH_MAX_LINE_WORDS; ++i)
                reading[count++] = (reading_word_t){-1, other[i]};
        } else {
            for (size_t i = 0; i < n && count < SEARCH_MAX_LINE_WORDS; ++i)
                reading[count++] = (reading_word_t){(int)(next_word + i), NULL};
        }
        next_word += n;
    }
    return next_word == plain ? count : 0;
}

void vyn__forgiving_extend(vyn_index_t *index, const char *text, char *const *words,
                           unsigned tag_bits)
{
    forgiving_t *f = state_of(index);
    if (!f)
        return;
    f->mode = MODE_PLAIN;
    clear_flags(f);
    if (!words[0])
        return;
    reading_word_t reading[SEARCH_MAX_LINE_WORDS];
    for (size_t k = 0; words[k]; ++k)
        if (k >= SEARCH_MAX_LINE_WORDS || !f->kept[k])
            return;
    size_t count = read_again(f, index, text, words, tag_bits, reading);
    /* First what is forgiven, word by word: most queries find nothing more
     * and end here. */
    for (size_t i = 0; i < count; ++i) {
        if (!f->forgiven[i] && !(f->forgiven[i] = vyn__make_num_set(VYN_INDEX_NUMBER_POWER)))
            return;
        vyn__num_set_clear(f->forgiven[i]);
        const reading_word_t *r = &reading[i];
        if (r->word >= 0)
            forgive_word(f, index, tag_bits, words[r->word], f->forgiven[i]);
        else
            layout_word(f, index, tag_bits, r->text, i + 1 == count, f->forgiven[i]);
    }
    if (f->hits == 0)
        return;
    vyn__num_set_clear(f->candidates);
    for (size_t i = 0; i < count; ++i) {
        num_set_t *match = f->forgiven[i];
        if (reading[i].word >= 0)
            vyn__num_set_union(match, f->kept[reading[i].word]);
        if (i == 0) {
            copy_set(f->candidates, match);
        } else if (i + 1 < count) {
            vyn__num_set_intersection(f->candidates, match);
        } else {
            /* As in the plain query, the last word narrows the result but
             * never empties it. */
            copy_set(f->saved, f->candidates);
            vyn__num_set_intersection(f->candidates, match);
            if (set_is_empty(f->candidates))
                copy_set(f->candidates, f->saved);
        }
    }

    size_t plain = 0;
    while (words[plain])
        ++plain;
    /* Did every plain word take part in the plain result? */
    copy_set(f->extra, index->candidates);
    if (plain > 1)
        vyn__num_set_intersection(f->extra, f->kept[plain - 1]);
    if (!set_is_empty(f->extra)) {
        copy_set(f->extra, f->candidates);
        vyn__num_set_difference(f->extra, index->candidates);
        if (!set_is_empty(f->extra))
            f->mode = MODE_ADDED;
    } else {
        copy_set(index->candidates, f->candidates);
        f->mode = MODE_REPLACED;
    }
}

static uint32_t forgiven_weight(const forgiving_t *f, uint32_t n)
{
    return (vyn__num_set_contains(f->forgiven_title, n) ? VYN_WEIGHT_FORGIVEN_TITLE : 0) |
           (vyn__num_set_contains(f->forgiven_lyrics, n) ? VYN_WEIGHT_FORGIVEN_LYRICS : 0);
}

size_t vyn__forgiving_finish(vyn_index_t *index, size_t count)
{
    forgiving_t *f = index->forgiving;
    if (!f)
        return count;
    f->primary = count;
    if (f->mode == MODE_REPLACED) {
        for (size_t i = 0; i < count; ++i)
            index->results[i] |= forgiven_weight(f, index->results[i] & VYN_ENTRY_NUMBER_MASK);
        return count;
    }
    if (f->mode != MODE_ADDED)
        return count;
    size_t added = (size_t)vyn__num_set_length(f->extra);
    size_t need = count + added;
    if (need > index->result_capacity) {
        uint32_t *grown = realloc(index->results, need * sizeof *grown);
        if (!grown)
            return count; /* the plain result still stands */
        index->results = grown;
        index->result_capacity = (uint32_t)need;
    }
    size_t listed = vyn__num_set_to_list(f->extra, index->results + count, (uint32_t)added);
    for (size_t i = count; i < count + listed; ++i) {
        uint32_t n = index->results[i];
        index->results[i] = n | index->weights[n] | forgiven_weight(f, n);
    }
    index->result_count = (uint32_t)(count + listed);
    return count + listed;
}

size_t vyn_index_result_primary(const vyn_index_t *index)
{
    const forgiving_t *f = index->forgiving;
    if (!f || f->mode != MODE_ADDED)
        return index->result_count;
    return f->primary;
}
