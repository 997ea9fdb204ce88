/* Commands to the device: one CR LF line each, written without waiting for
 * an answer.  The device reports the outcome through its notifications, so
 * a command's result is only whether its line could be queued. */
#include "vynapi_internal.h"

#include <assert.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

static char *vformat(const char *format, va_list ap) VYN_PRINTF_LIKE(1, 0);

/* Measures the text first, then allocates exactly its size. */
static char *vformat(const char *format, va_list ap)
{
    /* Formats into a heap string sized exactly for it. A second copy of the argument list is
       needed because the measuring vsnprintf uses up ap. For "counter\r\n", n is 9 and 10 bytes
       are allocated. A negative n (encoding failure) or a failed malloc gives NULL, which callers
       report as VYN_ERR_NO_MEMORY. */
    va_list again;
    va_copy(again, ap);
    int n = vsnprintf(NULL, 0, format, ap);
    char *text = n < 0 ? NULL : malloc((size_t)n + 1);
    if (text)
        vsnprintf(text, (size_t)n + 1, format, again);
    va_end(again);
    return text;
}

static char *format_text(const char *format, ...) VYN_PRINTF_LIKE(1, 2);

static char *format_text(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    char *text = vformat(format, ap);
    va_end(ap);
    return text;
}

static int send_formatted(vyn_client *c, const char *format, ...) VYN_PRINTF_LIKE(2, 3);

/* The NULL client is refused before anything is formatted or allocated. The formatted line is
   released once vyn__send_msg returns, whatever its result. */
static int send_formatted(vyn_client *c, const char *format, ...)
{
    if (!c)
        return VYN_ERR_NO_CLIENT;
    va_list ap;
    va_start(ap, format);
    char *text = vformat(format, ap);
    va_end(ap);
    if (!text)
        return VYN_ERR_NO_MEMORY;
    int r = vyn__send_msg(c, text);
    free(text);
    return r;
}

/* Only VYN_LINE_COUNT_FOUR and VYN_LINE_COUNT_TWO get a "lines:" word. VYN_LINE_COUNT_DEFAULT and
   every out-of-range value give "_". */
static const char *line_count_word(int lines)
{
    switch (lines) {
    case VYN_LINE_COUNT_FOUR:
        return "lines:4";
    case VYN_LINE_COUNT_TWO:
        return "lines:2";
    default:
        return "_";
    }
}

/* Builds the song argument without the command word and without CR LF. For example, number 1234,
   key -2, tempo 0, melody 2, lines TWO and an empty text give "1234 -2 0 2 lines:2 ", with a
   trailing space left by the empty text. Values are written as given, with no range check. */
int vyn__format_song_parameters(const vyn_song_params_t *params, char **out)
{
    assert(params && "vynapi/vynapi");
    assert(out && "vynapi/vynapi");
    /* The text field is read no further than its array, even when the
     * caller left it without a terminating NUL. */
    *out = format_text("%u %d %d %d %s %.7s", (unsigned)params->number, (int)params->key,
                       (int)params->tempo, (int)params->melody, line_count_word(params->lines),
                       params->text);
    return *out ? 0 : VYN_ERR_NO_MEMORY;
}

int vyn__format_int_array_command(const char *command, const int *numbers, size_t count, char **out)
{
    assert(command && numbers && out && "vynapi/vynapi");
    /* Each number takes at most 11 characters and its space. */
    size_t words = strlen(command);
    /* Rejects counts whose buffer size would overflow size_t, so the cap computed next cannot
       wrap. */
    if (count > (SIZE_MAX - words - 4) / 12)
        return VYN_ERR_NO_MEMORY;
    /* The cap is the command, its space, 12 bytes per number and 3 bytes for CR, LF and NUL.
       INT_MIN takes 11 characters, so 12 per number always fits. For "blacklist-add" with 5 and
       -12, the cap is 13+1+24+3 = 41 and the line is "blacklist-add 5 -12 \r\n". */
    size_t cap = words + 1 + count * 12 + 3;
    char *text = malloc(cap);
    if (!text)
        return VYN_ERR_NO_MEMORY;
    size_t len = (size_t)snprintf(text, cap, "%s ", command);
    /* Each number keeps a trailing space, so the line ends in " \r\n". A count of 0 gives
       "blacklist-add \r\n". numbers must still be non-NULL because of the assert. */
    for (size_t i = 0; i < count; ++i)
        len += (size_t)snprintf(text + len, cap - len, "%d ", numbers[i]);
    snprintf(text + len, cap - len, "\r\n");
    *out = text;
    return 0;
}

/* A client check comes first, then formatting. Any formatting failure is reported as
   VYN_ERR_NO_MEMORY. A result looks like "reserve-add 1234 -2 0 2 lines:2 \r\n". */
static int send_with_params(vyn_client *c, const char *word, const vyn_song_params_t *params)
{
    assert(params && "vynapi/vynapi");
    if (!c)
        return VYN_ERR_NO_CLIENT;
    char *text;
    if (vyn__format_song_parameters(params, &text) < 0)
        return VYN_ERR_NO_MEMORY;
    int r = send_formatted(c, "%s %s\r\n", word, text);
    free(text);
    return r;
}

static int send_int_array(vyn_client *c, const char *word, const int *numbers, size_t count)
{
    assert(numbers && "vynapi/vynapi");
    if (!c)
        return VYN_ERR_NO_CLIENT;
    char *text;
    if (vyn__format_int_array_command(word, numbers, count, &text) < 0)
        return VYN_ERR_NO_MEMORY;
    /* The array line already ends in CR LF, so it goes straight to vyn__send_msg instead of
       through send_formatted. */
    int r = vyn__send_msg(c, text);
    free(text);
    return r;
}

int vyn_ask_player_state_long(vyn_client *c)
{
    return send_formatted(c, "player-state-long\r\n");
}

int vyn_play(vyn_client *c, const vyn_song_params_t *params)
{
    if (!params)
        return send_formatted(c, "player-play\r\n");
    return send_with_params(c, "player-play", params);
}

/* The play line is written only after the stop line was queued. A failed stop returns its code,
   and no play is sent. */
int vyn_play_next(vyn_client *c)
{
    int r = send_formatted(c, "player-stop\r\n");
    if (r != 0)
        return r;
    return send_formatted(c, "player-play\r\n");
}

int vyn_pause(vyn_client *c)
{
    return send_formatted(c, "player-pause\r\n");
}

int vyn_stop(vyn_client *c)
{
    return send_formatted(c, "player-stop\r\n");
}

int vyn_queue_add(vyn_client *c, const vyn_song_params_t *params)
{
    return send_with_params(c, "reserve-add", params);
}

int vyn_queue_add_first(vyn_client *c, const vyn_song_params_t *params)
{
    return send_with_params(c, "reserve-priority", params);
}

int vyn_queue_modify(vyn_client *c, const vyn_song_params_t *params, unsigned position, int what)
{
    assert(params && "vynapi/vynapi");
    assert(what >= VYN_QUEUE_MODIFY_KEY && what <= VYN_QUEUE_MODIFY_LINES && "vynapi/vynapi");
    /* Only the field that what names is read from params. In builds without asserts, an
       out-of-range what falls to the default branch and changes the line count. */
    switch (what) {
    case VYN_QUEUE_MODIFY_KEY:
        return send_formatted(c, "reserve-modify %u key %d\r\n", position, (int)params->key);
    case VYN_QUEUE_MODIFY_TEMPO:
        return send_formatted(c, "reserve-modify %u tempo %d\r\n", position, (int)params->tempo);
    case VYN_QUEUE_MODIFY_MELODY:
        return send_formatted(c, "reserve-modify %u melody %d\r\n", position, (int)params->melody);
    default:
        /* Here the line count goes out as a bare "4", "2" or "_", not the "lines:" word used by
           the play and reserve commands. */
        return send_formatted(c, "reserve-modify %u lines %s\r\n", position,
                              params->lines == VYN_LINE_COUNT_FOUR  ? "4"
                              : params->lines == VYN_LINE_COUNT_TWO ? "2"
                                                                    : "_");
    }
}

int vyn_queue_move(vyn_client *c, int from, int to)
{
    /* The client is checked before the equality test, so a NULL client gets VYN_ERR_NO_CLIENT even
       when from equals to. */
    if (!c)
        return VYN_ERR_NO_CLIENT;
    if (from == to)
        return 0;
    return send_formatted(c, "reserve-move %d %d\r\n", from, to);
}

int vyn_queue_delete(vyn_client *c, int position)
{
    return send_formatted(c, "reserve-delete %d\r\n", position);
}

int vyn_queue_clear(vyn_client *c)
{
    return send_formatted(c, "reserve-clear\r\n");
}

int vyn_bgaudio_play(vyn_client *c, const char *url)
{
    /* A NULL url is refused with VYN_ERR_NO_CLIENT before the client is looked at. Otherwise the
       url is inserted into the line verbatim. */
    if (!url)
        return VYN_ERR_NO_CLIENT;
    return send_formatted(c, "%s %s\r\n", "bga-play-url", url);
}

int vyn_bgaudio_stop(vyn_client *c)
{
    return send_formatted(c, "bga-stop\r\n");
}

int vyn_bgaudio_pause(vyn_client *c)
{
    return send_formatted(c, "bga-pause\r\n");
}

int vyn_bgaudio_resume(vyn_client *c)
{
    return send_formatted(c, "bga-resume\r\n");
}

int vyn_bgaudio_set_volume(vyn_client *c, int volume)
{
    return send_formatted(c, "%s %d\r\n", "bga-volume", volume);
}

int vyn_songcounter(vyn_client *c)
{
    return send_formatted(c, "counter\r\n");
}

int vyn_toplist(vyn_client *c)
{
    return send_formatted(c, "top-list\r\n");
}

int vyn_blacklist_enable(vyn_client *c, int flag)
{
    /* Any nonzero flag is sent as 1. */
    return send_formatted(c, "blacklist-enable %d\r\n", flag ? 1 : 0);
}

int vyn_blacklist_state(vyn_client *c)
{
    return send_formatted(c, "blacklist-state\r\n");
}

int vyn_blacklist_fetch(vyn_client *c)
{
    return send_formatted(c, "blacklist-list\r\n");
}

int vyn_blacklist_add(vyn_client *c, const int *numbers, size_t count)
{
    return send_int_array(c, "blacklist-add", numbers, count);
}

int vyn_blacklist_remove(vyn_client *c, const int *numbers, size_t count)
{
    return send_int_array(c, "blacklist-remove", numbers, count);
}

int vyn_blacklist_clear(vyn_client *c)
{
    return send_formatted(c, "blacklist-clear\r\n");
}
