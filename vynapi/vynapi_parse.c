/* Notification lines of an online device and the events they produce.
 *
 * The first keyword of the table that is a prefix of a line gets the line,
 * which is why "player-state-long" comes before "player-state".  A line is
 * device input: a parser reads only within the line, keeps defaults for
 * fields that do not read, and ignores what it cannot use.  No line changes
 * the client state; each yields at most one event. */
#include "vynapi_internal.h"

#include <assert.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#define LONG_FIELD_MAX 63
#define LONG_FIELDS_KEPT 6

static int begins_with(const char *text, const char *prefix)
{
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

/* Cuts text at TABs in place, runs of TABs counting as one separator.
 * Returns the next field or NULL; *cursor moves past it. */
static char *next_tab_field(char **cursor)
{
    char *p = *cursor;
    while (*p == '\t')
        ++p;
    if (!*p) {
        *cursor = p;
        return NULL;
    }
    char *field = p;
    while (*p && *p != '\t')
        ++p;
    if (*p)
        *p++ = '\0';
    *cursor = p;
    return field;
}

static void process_player_state_message(vyn_client *c, char *line)
{
    char word[12];
    int number = -1, key = 0, tempo = 0, melody = 0, position = -1, duration = -1;
    if (sscanf(line, "%*s %11s %d %d %d %d %*c %d %d", word, &number, &key, &tempo, &melody,
               &position, &duration) < 1)
        return;
    vyn_event *e = vyn_event_new(VYN_EVENT_PLAYER_STATE);
    if (!e)
        return;
    e->data.player.running = begins_with(word, "running");
    e->data.player.position = position;
    e->data.player.duration = duration;
    e->data.player.number = number;
    e->data.player.key = key;
    e->data.player.tempo = tempo;
    e->data.player.melody = melody;
    vyn__add_to_event_list(c, e);
}

/* Length of field cut to at most max bytes without splitting a UTF-8
 * character: a cut that would fall inside one moves back to its first
 * byte.  Titles arrive as UTF-8, and half a character shows as U+FFFD.
 * Bytes that are not UTF-8 move the cut back by three at most. */
static size_t utf8_cut(const char *field, size_t max)
{
    size_t n = strlen(field);
    if (n <= max)
        return n;
    n = max;
    for (int back = 0; back < 3 && n > 0 && ((unsigned char)field[n] & 0xC0) == 0x80; ++back)
        --n;
    return n;
}

static void process_player_state_long_message(vyn_client *c, char *line)
{
    char fields[LONG_FIELDS_KEPT][LONG_FIELD_MAX + 1];
    memset(fields, 0, sizeof fields);
    char *cursor = line;
    next_tab_field(&cursor); /* the keyword */
    int count = 0;
    char *field;
    while ((field = next_tab_field(&cursor)) != NULL) {
        if (count < LONG_FIELDS_KEPT) {
            memcpy(fields[count], field, utf8_cut(field, LONG_FIELD_MAX));
        }
        ++count;
    }
    int running = begins_with(fields[0], "running");
    int number = -1;
    if (sscanf(fields[1], "%d", &number) != 1)
        number = -1;
    const char *title = "", *artist = "";
    if (count == 6) {
        artist = fields[2];
        title = fields[3];
    } else if (count == 5) {
        /* The device leaves the artist field empty, and empty fields
         * vanish between TABs. */
        title = fields[2];
    }
    vyn_event *e = vyn_player_state_long_event_new(running, number, title, strlen(title), artist,
                                                   strlen(artist));
    if (e)
        vyn__add_to_event_list(c, e);
}

static int read_queue_entry(const char *field, vyn_song_params_t *entry)
{
    int number = 0, key = 0, tempo = 0, melody = 0;
    char word[8] = "";
    if (sscanf(field, "%d %d %d %d %7s", &number, &key, &tempo, &melody, word) < 1)
        return 0;
    memset(entry, 0, sizeof *entry);
    entry->number = (uint32_t)number;
    entry->key = key;
    entry->tempo = tempo;
    entry->melody = melody;
    entry->lines = strcmp(word, "lines:4") == 0   ? VYN_LINE_COUNT_FOUR
                   : strcmp(word, "lines:2") == 0 ? VYN_LINE_COUNT_TWO
                                                  : VYN_LINE_COUNT_DEFAULT;
    entry->text[0] = '_';
    return 1;
}

static void process_queue_message(vyn_client *c, char *line)
{
    /* Cut once to count the fields, then fill from the cut line. */
    char *cursor = line;
    next_tab_field(&cursor);
    char *first = cursor;
    int fields = 0;
    while (next_tab_field(&cursor))
        ++fields;
    vyn_event *e = vyn_queue_event_new(fields);
    if (!e)
        return;
    int filled = 0;
    char *p = first;
    for (int i = 0; i < fields; ++i) {
        while (*p == '\0' || *p == '\t')
            ++p;
        if (read_queue_entry(p, &e->data.queue.entries[filled]))
            ++filled;
        p += strlen(p);
    }
    e->data.queue.count = filled;
    if (!filled)
        e->data.queue.entries = NULL;
    vyn__add_to_event_list(c, e);
}

static int32_t piece_value(const char *piece)
{
    long v = strtol(piece, NULL, 10);
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return (int32_t)v;
}

int vyn__parse_array_of_ints(char *text, int32_t **numbers, int *count)
{
    assert(text && numbers && count && "vynapi/vynapi");
    *numbers = NULL;
    *count = 0;
    size_t pieces = 1;
    for (const char *p = text; *p; ++p)
        pieces += *p == ' ';
    int32_t *out = malloc(pieces * sizeof *out);
    if (!out)
        return VYN_ERR_NO_MEMORY;
    int n = 0;
    char *piece = text;
    for (;;) {
        char *space = strchr(piece, ' ');
        if (space)
            *space = '\0';
        int32_t v = piece_value(piece);
        if (v != 0)
            out[n++] = v;
        if (!space)
            break;
        piece = space + 1;
    }
    if (!n) {
        free(out);
        return 0;
    }
    *numbers = out;
    *count = n;
    return 0;
}

/* The numbers follow the keyword and one separator character.  A line
 * without numbers is a list that is empty now (another remote cleared it),
 * so it is reported like any other, with a count of 0. */
static void process_number_list(vyn_client *c, char *line, const char *keyword, int type)
{
    size_t k = strlen(keyword);
    int32_t *numbers = NULL;
    int count = 0;
    if (strlen(line) > k + 1 && vyn__parse_array_of_ints(line + k + 1, &numbers, &count) < 0)
        return;
    vyn_event *e = vyn_toplist_event_new(count);
    if (e) {
        e->type = type;
        if (count)
            memcpy(e->data.list.numbers, numbers, (size_t)count * sizeof *numbers);
        vyn__add_to_event_list(c, e);
    }
    free(numbers);
}

static void process_toplist_message(vyn_client *c, char *line)
{
    process_number_list(c, line, "top-list", VYN_EVENT_TOPLIST);
}

static void process_blacklist_message(vyn_client *c, char *line)
{
    process_number_list(c, line, "blacklist-list", VYN_EVENT_BLACKLIST);
}

static void process_mic_effects_message(vyn_client *c, char *line)
{
    char abbreviation[10];
    int first = 0, second = 0;
    if (sscanf(line, "%*s %9s %d %d", abbreviation, &first, &second) < 1)
        return;
    vyn_event *e = vyn_event_new(VYN_EVENT_MIC_EFFECT);
    if (!e)
        return;
    memcpy(e->data.mic_effect.abbreviation, abbreviation, sizeof abbreviation);
    e->data.mic_effect.second = second;
    e->data.mic_effect.first = first;
    vyn__add_to_event_list(c, e);
}

static void queue_number_event(vyn_client *c, int type, int value)
{
    vyn_event *e = vyn_event_new(type);
    if (!e)
        return;
    switch (type) {
    case VYN_EVENT_VOLUME:
        e->data.volume = value;
        break;
    case VYN_EVENT_COUNTER:
        e->data.counter = value;
        break;
    default:
        e->data.blacklist_state = value;
        break;
    }
    vyn__add_to_event_list(c, e);
}

static void process_volume_message(vyn_client *c, char *line)
{
    int v;
    if (sscanf(line, "volume %d", &v) == 1)
        queue_number_event(c, VYN_EVENT_VOLUME, v);
}

static void process_counter_message(vyn_client *c, char *line)
{
    int v;
    if (sscanf(line, "counter %d", &v) == 1)
        queue_number_event(c, VYN_EVENT_COUNTER, v);
}

static void process_blacklist_state_message(vyn_client *c, char *line)
{
    int v;
    if (sscanf(line, "blacklist-state %d", &v) == 1)
        queue_number_event(c, VYN_EVENT_BLACKLIST_STATE, v);
}

/* A device error changes nothing here; the user decides what it means. */
static void process_error_message(vyn_client *c, char *line)
{
    char word[256];
    if (sscanf(line, "error %255s", word) != 1)
        return;
    vyn__queue_error_event(c, strcmp(word, "command-denied-in-non-karaoke-mode") == 0
                                  ? VYN_ERR_NOT_KARAOKE_MODE
                                  : VYN_ERR_DEVICE);
}

static const struct {
    const char *keyword;
    void (*handle)(vyn_client *c, char *line);
} dispatch[] = {
    {"player-state-long", process_player_state_long_message},
    {"player-state", process_player_state_message},
    {"reserve-list", process_queue_message},
    {"mic-effect", process_mic_effects_message},
    {"volume", process_volume_message},
    {"error", process_error_message},
    {"counter", process_counter_message},
    {"top-list", process_toplist_message},
    {"blacklist-list", process_blacklist_message},
    {"blacklist-state", process_blacklist_state_message},
};

void vyn__process_message(vyn_client *c, const char *line, size_t len)
{
    assert((line || !len) && "vynapi/vynapi");
    if (!len)
        return;
    /* Parsers work on a NUL-terminated copy they may cut; a NUL byte inside
     * the line simply ends it early. */
    char *copy = malloc(len + 1);
    if (!copy)
        return;
    memcpy(copy, line, len);
    copy[len] = '\0';
    for (size_t i = 0; i < sizeof dispatch / sizeof dispatch[0]; ++i) {
        if (begins_with(copy, dispatch[i].keyword)) {
            dispatch[i].handle(c, copy);
            break;
        }
    }
    free(copy);
}
