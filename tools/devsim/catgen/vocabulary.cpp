/*
 * Holds the generator's fixed vocabularies as static arrays of string literals and hands each one
 * out as a WordList, which is a pointer to the array's first entry plus its entry count. The
 * arrays sit in an unnamed namespace, so only the eight accessor functions reach them, and each
 * accessor wraps its array through listOf, which takes the count from the array's type. The arrays
 * and their literals have static storage duration, so a returned WordList stays valid for the
 * whole run and needs no freeing. No state changes between calls: every call returns the same
 * pointer and count.
 */
#include "vocabulary.h"

namespace catgen {

namespace {

// General Russian pool of 200 entries, mixing nouns, adjectives, verb forms and place names. Some
// entries, such as любовь, вера and надежда, also appear in kRussianFirstNames, so one search text
// can match both a title word and a singer's name.
const char *const kRussianWords[] = {
    "любовь",    "ты",       "я",         "мой",        "моя",        "ночь",      "сердце",
    "день",      "мама",     "небо",      "город",      "песня",      "зима",      "лето",
    "дорога",    "солнце",   "весна",     "море",       "снег",       "дождь",     "глаза",
    "душа",      "жизнь",    "время",     "звезда",     "вечер",      "утро",      "осень",
    "ветер",     "берег",    "река",      "поле",       "лес",        "дом",       "окно",
    "свет",      "тень",     "мечта",     "сон",        "слёзы",      "счастье",   "память",
    "судьба",    "разлука",  "встреча",   "сад",        "цветы",      "розы",      "ромашки",
    "берёза",    "белый",    "чёрный",    "синий",      "красный",    "золотой",   "тихий",
    "далёкий",   "новый",    "старый",    "последний",  "первый",     "нежный",    "милый",
    "родной",    "одинокий", "весёлый",   "грустный",   "вечный",     "светлый",   "тёмный",
    "люблю",     "жду",      "помню",     "забуду",     "скажи",      "пой",       "танцуй",
    "лети",      "вернись",  "останься",  "прощай",     "здравствуй", "ждать",     "любить",
    "плакать",   "смеяться", "гулять",    "мечтать",    "верить",     "знать",     "твои",
    "наши",      "мои",      "всегда",    "никогда",    "снова",      "опять",     "только",
    "навсегда",  "вместе",   "друг",      "подруга",    "девчонка",   "парень",    "королева",
    "принцесса", "капитан",  "солдат",    "ангел",      "вальс",      "танго",     "романс",
    "баллада",   "гитара",   "скрипка",   "колокол",    "письмо",     "телефон",   "поезд",
    "вокзал",    "москва",   "петербург", "волга",      "дон",        "кавказ",    "сибирь",
    "россия",    "родина",   "деревня",   "столица",    "луна",       "облака",    "туман",
    "гроза",     "радуга",   "огонь",     "вода",       "земля",      "камень",    "корабль",
    "птица",     "журавли",  "соловей",   "лебедь",     "конь",       "кошка",     "волк",
    "орёл",      "голубь",   "чайка",     "улица",      "площадь",    "мост",      "крыша",
    "двор",      "подъезд",  "балкон",    "кафе",       "бульвар",    "переулок",  "весенний",
    "зимний",    "летний",   "осенний",   "ночной",     "лунный",     "снежный",   "морской",
    "лесной",    "полевой",  "шёпот",     "крик",       "смех",       "взгляд",    "поцелуй",
    "объятия",   "ладони",   "губы",      "руки",       "волосы",     "молодость", "юность",
    "детство",   "старость", "свобода",   "воля",       "правда",     "надежда",   "вера",
    "печаль",    "праздник", "свадьба",   "новогодняя", "ёлка",       "подарок",   "пароход",
    "самолёт",   "трамвай",  "метро",     "такси",
};

// English counterpart with 193 entries, holding ordinary words next to city and state names. The
// possessive tonight's keeps its apostrophe as part of the entry.
const char *const kEnglishWords[] = {
    "love",      "you",        "me",       "my",        "night",     "heart",     "baby",
    "time",      "day",        "dream",    "home",      "world",     "life",      "girl",
    "boy",       "dance",      "song",     "fire",      "rain",      "sun",       "moon",
    "star",      "sky",        "blue",     "red",       "black",     "white",     "gold",
    "golden",    "little",     "sweet",    "crazy",     "wild",      "young",     "lonely",
    "forever",   "again",      "tonight",  "tomorrow",  "yesterday", "never",     "always",
    "together",  "alone",      "away",     "back",      "down",      "up",        "over",
    "under",     "hold",       "kiss",     "feel",      "believe",   "remember",  "forget",
    "want",      "need",       "stay",     "run",       "fly",       "fall",      "rise",
    "shine",     "burn",       "break",    "hurt",      "cry",       "smile",     "sing",
    "road",      "river",      "ocean",    "sea",       "mountain",  "city",      "street",
    "town",      "highway",    "bridge",   "summer",    "winter",    "spring",    "autumn",
    "morning",   "evening",    "midnight", "sunday",    "monday",    "friday",    "angel",
    "devil",     "heaven",     "paradise", "soul",      "spirit",    "eyes",      "hands",
    "lips",      "voice",      "light",    "shadow",    "darkness",  "thunder",   "lightning",
    "storm",     "wind",       "snow",     "ice",       "stone",     "queen",     "king",
    "lady",      "man",        "woman",    "friend",    "lover",     "stranger",  "hero",
    "soldier",   "california", "london",   "paris",     "texas",     "memphis",   "georgia",
    "tennessee", "hollywood",  "broadway", "vegas",     "rock",      "roll",      "blues",
    "jazz",      "disco",      "rhythm",   "melody",    "radio",     "guitar",    "piano",
    "wonderful", "beautiful",  "happy",    "sad",       "broken",    "endless",   "secret",
    "hidden",    "perfect",    "true",     "money",     "diamond",   "silver",    "rose",
    "flower",    "garden",     "paper",    "glass",     "mirror",    "window",    "train",
    "car",       "ship",       "plane",    "wheel",     "door",      "wall",      "floor",
    "bed",       "room",       "holiday",  "christmas", "birthday",  "party",     "wedding",
    "dancing",   "singing",    "dreaming", "falling",   "running",   "everybody", "somebody",
    "nobody",    "everything", "nothing",  "something", "tonight's", "yours",     "mine",
    "ours",      "fever",      "magic",    "miracle",   "promise",   "story",     "letter",
    "memory",    "freedom",    "honey",    "sugar",
};

// Forty Russian given names; with the 50 entries of kRussianLastNames they allow up to 40 × 50 =
// 2000 distinct given-name and surname pairs.
const char *const kRussianFirstNames[] = {
    "алла",    "филипп",  "валерий", "григорий",  "лев",      "иосиф",    "софия",     "эдита",
    "людмила", "надежда", "михаил",  "александр", "андрей",   "сергей",   "владимир",  "николай",
    "юрий",    "игорь",   "олег",    "дмитрий",   "анна",     "ирина",    "елена",     "ольга",
    "татьяна", "наталья", "вера",    "марина",    "светлана", "кристина", "валентина", "максим",
    "денис",   "полина",  "ани",     "мария",     "зара",     "любовь",   "тамара",    "виктор",
};

// Fifty Russian surnames, in both feminine and masculine forms; nothing in these lists ties a
// surname to a matching given name, so a pair need not agree in gender.
const char *const kRussianLastNames[] = {
    "пугачёва",    "киркоров", "леонтьев",  "лепс",        "лещенко",    "кобзон",     "ротару",
    "пьеха",       "зыкина",   "кадышева",  "шуфутинский", "круг",       "мельников",  "губин",
    "меладзе",     "бабкина",  "распутина", "успенская",   "аллегрова",  "буланова",   "агутин",
    "варум",       "королёва", "пресняков", "орлов",       "добрынин",   "серов",      "антонов",
    "малинин",     "газманов", "малежик",   "винокур",     "расторгуев", "кузьмин",    "талков",
    "ковальчук",   "лорак",    "салтыкова", "степанова",   "жукова",     "сенчина",    "толкунова",
    "магомаев",    "хиль",     "трошин",    "бернес",      "утёсов",     "вертинский", "шульженко",
    "ободзинский",
};

// English given names, 40 entries; george appears twice, so a uniform pick from this list lands on
// it twice as often as on any other name.
const char *const kEnglishFirstNames[] = {
    "elvis",  "frank",   "whitney", "celine", "madonna", "michael", "paul",    "john",
    "george", "freddie", "elton",   "stevie", "tina",    "cher",    "britney", "christina",
    "robbie", "george",  "dolly",   "johnny", "bruce",   "bob",     "billy",   "david",
    "kylie",  "mariah",  "adele",   "lionel", "barbra",  "donna",   "gloria",  "cyndi",
    "bonnie", "rod",     "tom",     "ray",    "nat",     "dean",    "sammy",   "ella",
};

// English surnames, 50 entries; michael and john also appear among the given names, so a pair can
// read either way round.
const char *const kEnglishLastNames[] = {
    "presley",    "sinatra",   "houston", "dion",        "jackson", "mccartney", "lennon",
    "michael",    "mercury",   "john",    "wonder",      "turner",  "spears",    "aguilera",
    "williams",   "parton",    "cash",    "springsteen", "dylan",   "joel",      "bowie",
    "minogue",    "carey",     "richie",  "streisand",   "summer",  "gaynor",    "lauper",
    "tyler",      "stewart",   "jones",   "charles",     "cole",    "martin",    "davis",
    "fitzgerald", "armstrong", "king",    "brown",       "taylor",  "moore",     "smith",
    "miller",     "wilson",    "clark",   "harris",      "lewis",   "walker",    "young",
    "allen",
};

// Russian band names split into single words, 30 entries (ласковый and май are separate entries);
// би-2 keeps its hyphen and digit.
const char *const kRussianBandWords[] = {
    "ласковый", "май",    "руки",   "вверх",    "иванушки",    "любэ",       "браво",     "кино",
    "ария",     "алиса",  "машина", "времени",  "воскресение", "зоопарк",    "агата",     "кристи",
    "би-2",     "сплин",  "чайф",   "наутилус", "мираж",       "комбинация", "блестящие", "фабрика",
    "стрелки",  "виагра", "краски", "земляне",  "песняры",     "самоцветы",
};

// English band-name words, also 30 entries and also split, with the article the as its own entry.
const char *const kEnglishBandWords[] = {
    "the",     "beatles",    "queen",   "abba",   "eagles",  "doors",     "police", "scorpions",
    "roxette", "europe",     "boney",   "modern", "talking", "smokie",    "bee",    "gees",
    "rolling", "stones",     "depeche", "mode",   "pet",     "shop",      "boys",   "spice",
    "girls",   "backstreet", "oasis",   "blur",   "nirvana", "metallica",
};

// Deduces N from the array reference, so the count always equals the array's length and adding or
// removing a word needs no other edit. For kRussianBandWords N is 30, giving {kRussianBandWords,
// 30}.
template<std::size_t N>
WordList listOf(const char *const (&words)[N])
{
    return WordList{words, N};
}

} // namespace

// Every accessor below only wraps its array; the entries and the pointers to them are const, so
// callers read words[0] to words[count - 1] and cannot change them.
WordList russianWords()
{
    return listOf(kRussianWords);
}
WordList englishWords()
{
    return listOf(kEnglishWords);
}
WordList russianFirstNames()
{
    return listOf(kRussianFirstNames);
}
WordList russianLastNames()
{
    return listOf(kRussianLastNames);
}
WordList englishFirstNames()
{
    return listOf(kEnglishFirstNames);
}
WordList englishLastNames()
{
    return listOf(kEnglishLastNames);
}
// The band lists hold fragments, so a caller that joins several of them gets names that appear
// nowhere here as a whole.
WordList russianBandWords()
{
    return listOf(kRussianBandWords);
}
WordList englishBandWords()
{
    return listOf(kEnglishBandWords);
}

} // namespace catgen
