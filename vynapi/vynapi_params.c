/* Song parameters and sound settings: the names and ranges of keys, tempo
 * steps, melody levels and microphone effects, the texts the song list
 * shows for them, and the commands that change the sound of the device. */
#include "vynapi_internal.h"

#include <assert.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Each index pairs a command prefix with inclusive bounds; vyn_check_value_for_parameter and
   vyn_apply_sound_parameter_value index this table directly, so index 1, mic-effect with range
   0..9, is the one whose value is sent as an effect abbreviation rather than a number. */
const vyn_sound_param_bounds_t vyn_sound_param_bounds[VYN_SOUND_PARAM_BOUNDS_LENGTH] = {
    {"mic-volume", -3, 3},          {"mic-effect", 0, 9},
    {"mic-effect-level", 0, 100},   {"volume", 0, 100},
    {"player-modify tempo", -7, 7}, {"player-modify key", -6, 6},
    {"player-modify melody", 0, 3},
};

/* The effect number is the index into this table, and the value range of mic-effect matches the
   ten entries listed here. */
const vyn_mic_effect_t vyn_mic_effects[VYN_MIC_EFFECTS_LENGTH] = {
    {"Off", "OFF"},
    {"Short Room", "SHROOM"},
    {"Room", "ROOM"},
    {"Small Hall", "SMHALL"},
    {"Large Hall", "LARHALL"},
    {"Short Plate", "SHPLATE"},
    {"Vocal Plate", "VPLATE"},
    {"Church", "CHURCH"},
    {"Cathedral", "CATHEDR"},
    {"Velvet Voice", "VELVET"},
};

const char *const VYN_MELODY_NAMES[VYN_MELODY_NAMES_LENGTH] = {"Mute", "Low", "Normal", "Loud"};

/* Keys 0..11 name minor tones and 12..23 major ones, so vyn_key_name chooses the table by key < 12
   and subtracts 12 for major keys. */
static const char *const minor_tones[12] = {"Am",  "Bbm", "Bm", "Cm",  "C#m", "Dm",
                                            "D#m", "Em",  "Fm", "F#m", "Gm",  "G#m"};
static const char *const major_tones[12] = {"C",  "Db", "D",  "Eb", "E",  "F",
                                            "F#", "G",  "Ab", "A",  "Bb", "B"};

/* Up and down commands alternate, so even indices raise a setting and odd ones lower it; each text
   already ends in CR LF for vyn__send_msg. */
static const char *const step_commands[14] = {
    "mic-effect-up\r\n", "mic-effect-down\r\n", "mic-level-up\r\n", "mic-level-down\r\n",
    "mic-volume-up\r\n", "mic-volume-down\r\n", "tone-up\r\n",      "tone-down\r\n",
    "tempo-up\r\n",      "tempo-down\r\n",      "melody-up\r\n",    "melody-down\r\n",
    "volume-up\r\n",     "volume-down\r\n",
};

const char *vyn_key_name(int key)
{
    assert((key >= 0) && (key < 24));
    return key < 12 ? minor_tones[key] : major_tones[key - 12];
}

/* A key keeps its mode: minor keys stay 0..11, major keys 12..23. */
int vyn_calculate_final_key(int key, int shift)
{
    /* The sum keeps the mode offset; for example, major key 20 with shift 5 gives sum 25, 25 % 12
       = 1, plus base 12 gives 13. */
    long long base = key >= 12 ? 12 : 0;
    long long sum = (long long)key + shift;
    if (sum >= 0)
        return (int)(base + sum % 12);
    /* A negative sum is lifted by one octave and clamped to 0..12; for example, minor key 2 with
       shift -5 gives -3 + 12 = 9. */
    long long wrapped = sum + 12;
    if (wrapped > 12)
        wrapped = 12;
    if (wrapped < 0)
        wrapped = 0;
    return (int)(base + wrapped);
}

int vyn_calculate_final_tempo(int tempo, int percent)
{
    /* The product is taken in long long so a large tempo times percent cannot overflow int; lround
       rounds halves away from zero, so tempo 90 at -4% gives 90 - 3.6 = 86.4, which becomes 86. */
    double change = (double)((long long)tempo * percent) / 100.0;
    return (int)lround((double)tempo + change);
}

/* Songs of an unknown voice type get no letter rather than stopping the
 * program: the catalogue is device data. */
const char *vyn_media_voice(int voice)
{
    switch (voice) {
    case 1:
        return "m";
    case 2:
        return "f";
    case 3:
        return "d";
    default:
        return "";
    }
}

static int format_text(char **out, const char *format, ...) VYN_PRINTF_LIKE(2, 3);

/* Measures first, then allocates exactly the text's length plus one. */
static int format_text(char **out, const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    /* A first pass with no buffer measures the text; a result of zero or less, including an empty
       text, is reported as VYN_ERR_RANGE. */
    int n = vsnprintf(NULL, 0, format, ap);
    va_end(ap);
    if (n <= 0)
        return VYN_ERR_RANGE;
    char *text = malloc((size_t)n + 1);
    if (!text)
        return VYN_ERR_NO_MEMORY;
    /* The first vsnprintf consumed the argument list, so it must be started again before the
       second pass writes the text. */
    va_start(ap, format);
    vsnprintf(text, (size_t)n + 1, format, ap);
    va_end(ap);
    *out = text;
    return 0;
}

int vyn_format_key(int voice, int key, int shift, char **out)
{
    assert(out && "res");
    const char *name = vyn_key_name(vyn_calculate_final_key(key, shift));
    if (shift == 0)
        return format_text(out, "%s%s", vyn_media_voice(voice), name);
    /* With voice 1, key 12 and shift 2, the final key is 14, giving "mD (+2)"; with shift 0 the
       same song shows "mC". */
    return format_text(out, "%s%s (%+d)", vyn_media_voice(voice), name, shift);
}

int vyn_format_tempo(int tempo, int step, char **out)
{
    assert(out && "res");
    /* Each tempo step is 4 percent, so step 2 on tempo 100 shows "108 (+8%)". */
    int percent = step * 4;
    if (percent == 0)
        return format_text(out, "%d", tempo);
    return format_text(out, "%d (%+d%%)", vyn_calculate_final_tempo(tempo, percent), percent);
}

int vyn_format_melody(int type, int melody, char **out)
{
    assert(out && "res");
    /* A recorded backing track has no separate melody to set. */
    if (type & 1)
        return format_text(out, "%s", "N/A");
    assert((melody >= 0) && (melody < (int)VYN_MELODY_NAMES_LENGTH));
    return format_text(out, "%s", VYN_MELODY_NAMES[melody]);
}

int vyn_check_value_for_parameter(int index, int value)
{
    assert(index >= 0 && index < (int)VYN_SOUND_PARAM_BOUNDS_LENGTH && "vynapi/vynapi");
    return value >= vyn_sound_param_bounds[index].minimum &&
           value <= vyn_sound_param_bounds[index].maximum;
}

int vyn_apply_sound_parameter_value(vyn_client *c, int index, int value)
{
    if (!vyn_check_value_for_parameter(index, value))
        return VYN_ERR_RANGE;
    char message[512];
    /* The value has already passed the bounds check, so vyn_mic_effects[value] stays inside the
       table; index 1 with value 3 sends "mic-effect SMHALL\r\n", and index 5 with value -2 sends
       "player-modify key -2\r\n". */
    if (index == 1)
        snprintf(message, sizeof message, "%s %s\r\n", vyn_sound_param_bounds[index].command,
                 vyn_mic_effects[value].abbreviation);
    else
        snprintf(message, sizeof message, "%s %d\r\n", vyn_sound_param_bounds[index].command,
                 value);
    return vyn__send_msg(c, message);
}

int vyn_apply_sound_command(vyn_client *c, int index)
{
    assert(index >= 0 && index < 14 && "vynapi/vynapi");
    return vyn__send_msg(c, step_commands[index]);
}

/* Effect numbers come from the device, so one outside the table gives an
 * empty text instead of a read past it. */
const char *vyn_mic_effect_string(int index)
{
    if (index < 0 || index >= (int)VYN_MIC_EFFECTS_LENGTH)
        return "";
    return vyn_mic_effects[index].name;
}

const char *vyn_mic_effect_abbriviation(int index)
{
    if (index < 0 || index >= (int)VYN_MIC_EFFECTS_LENGTH)
        return "";
    return vyn_mic_effects[index].abbreviation;
}

const char *vyn_mic_effect_string_for_abbriviation(const char *abbreviation)
{
    /* A NULL abbreviation skips the loop entirely. */
    for (size_t i = 0; abbreviation && i < VYN_MIC_EFFECTS_LENGTH; ++i)
        if (strcmp(vyn_mic_effects[i].abbreviation, abbreviation) == 0)
            return vyn_mic_effects[i].name;
    /* Any unmatched or NULL abbreviation falls back to the name of the last entry in the table. */
    return vyn_mic_effects[VYN_MIC_EFFECTS_LENGTH - 1].name;
}
