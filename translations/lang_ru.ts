<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>AbstractSongModel</name>
    <message>
        <source>%1 (OST %2)</source>
        <translation>%1 (ИЗ %2)</translation>
    </message>
</context>
<context>
    <name>BGAPlayer</name>
    <message>
        <source>Background Audio</source>
        <translation>Фоновое аудио</translation>
    </message>
    <message>
        <source>Random</source>
        <translation>Случайно</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Воспроизвести</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Пауза</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Стоп</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>Add a folder</source>
        <translation>Добавить папку</translation>
    </message>
    <message>
        <source>Add files</source>
        <translation>Добавить файлы</translation>
    </message>
    <message>
        <source>Clear the playlist</source>
        <translation>Очистить список воспроизведения</translation>
    </message>
    <message>
        <source>Background audio is not available until the device can fetch the music</source>
        <translation>Фоновая музыка недоступна, пока устройство не может получать музыку</translation>
    </message>
    <message>
        <source>Playlist</source>
        <translation>Список воспроизведения</translation>
    </message>
</context>
<context>
    <name>BlackList</name>
    <message>
        <source>Black List</source>
        <translation>Чёрный список</translation>
    </message>
    <message>
        <source>On</source>
        <translation>Вкл</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Выкл</translation>
    </message>
    <message>
        <source>Clear list</source>
        <translation>Очистить список</translation>
    </message>
    <message>
        <source>Add search result</source>
        <translation>Добавить результат поиска</translation>
    </message>
    <message>
        <source>Add search result (%1)</source>
        <translation>Добавить результат поиска (%1)</translation>
    </message>
    <message>
        <source>By number</source>
        <translation>По номеру</translation>
    </message>
    <message>
        <source>By singer</source>
        <translation>По исполнителю</translation>
    </message>
    <message>
        <source>By title</source>
        <translation>По названию</translation>
    </message>
    <message>
        <source>Remove from the black list</source>
        <translation>Убрать из чёрного списка</translation>
    </message>
</context>
<context>
    <name>CommentsStore</name>
    <message>
        <source>The song comments could not be read or saved: %1</source>
        <translation>Не удалось прочитать или сохранить комментарии к песням: %1</translation>
    </message>
</context>
<context>
    <name>DeviceChooser</name>
    <message>
        <source>Choose the karaoke device</source>
        <translation>Выберите караоке-устройство</translation>
    </message>
    <message>
        <source>Several karaoke devices answer on this network. Choose the one to connect to; it is remembered for the next start.</source>
        <translation>В этой сети отвечают несколько караоке-устройств. Выберите, к какому подключиться; выбор запомнится и для следующего запуска.</translation>
    </message>
    <message>
        <source>(no name)</source>
        <translation>(без имени)</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Подключиться</translation>
    </message>
    <message>
        <source>Search again</source>
        <translation>Искать снова</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
</context>
<context>
    <name>EveningBar</name>
    <message>
        <source>History</source>
        <translation>История</translation>
    </message>
    <message>
        <source>The songs of past evenings, and their CSV file</source>
        <translation>Песни прошедших вечеров и их файл CSV</translation>
    </message>
    <message>
        <source>Songbook… %1%</source>
        <translation>Каталог песен… %1%</translation>
    </message>
    <message>
        <source>Songbook…</source>
        <translation>Каталог песен…</translation>
    </message>
    <message>
        <source>A printable PDF of the catalogue for the guests</source>
        <translation>Каталог песен для гостей: PDF для печати</translation>
    </message>
</context>
<context>
    <name>Favourite</name>
    <message>
        <source>Favourites</source>
        <translation>Избранное</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Добавить</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Назад</translation>
    </message>
    <message>
        <source>By number</source>
        <translation>По номеру</translation>
    </message>
    <message>
        <source>By singer</source>
        <translation>По исполнителю</translation>
    </message>
    <message>
        <source>By title</source>
        <translation>По названию</translation>
    </message>
    <message>
        <source>Enter user name:</source>
        <translation>Введите имя пользователя:</translation>
    </message>
    <message>
        <source>Remove %1?</source>
        <translation>Удалить %1?</translation>
    </message>
    <message>
        <source>Singers</source>
        <translation>Исполнители</translation>
    </message>
    <message>
        <source>Favourite songs</source>
        <translation>Избранные песни</translation>
    </message>
    <message>
        <source>Remove from favourites</source>
        <translation>Удалить из избранного</translation>
    </message>
</context>
<context>
    <name>FavouritesStore</name>
    <message>
        <source>The favourites could not be read or saved: %1</source>
        <translation>Не удалось прочитать или сохранить избранное: %1</translation>
    </message>
</context>
<context>
    <name>FilterItemBar</name>
    <message>
        <source>Singer</source>
        <translation>Певец</translation>
    </message>
    <message>
        <source>Add to reserved</source>
        <translation>Добавить в резерв</translation>
    </message>
    <message>
        <source>Edit comments</source>
        <translation>Редактировать комментарии</translation>
    </message>
    <message>
        <source>Add to favourites</source>
        <translation>Добавить в избранное</translation>
    </message>
    <message>
        <source>Remove from favourites</source>
        <translation>Удалить из избранного</translation>
    </message>
    <message>
        <source>Last time: key %1, tempo %2</source>
        <translation>В прошлый раз: тон %1, темп %2</translation>
    </message>
    <message>
        <source>Use</source>
        <translation>Применить</translation>
    </message>
    <message>
        <source>Set the key and tempo of last time</source>
        <translation>Поставить тон и темп прошлого раза</translation>
    </message>
</context>
<context>
    <name>FilterSimple</name>
    <message>
        <source>All</source>
        <translation>Все</translation>
    </message>
    <message>
        <source>Children</source>
        <translation>Детские</translation>
    </message>
    <message>
        <source>Patriotic</source>
        <translation>Патриотические</translation>
    </message>
    <message>
        <source>Romances</source>
        <translation>Романсы</translation>
    </message>
    <message>
        <source>Chanson</source>
        <translation>Шансон</translation>
    </message>
    <message>
        <source>Folk</source>
        <translation>Народные</translation>
    </message>
    <message>
        <source>OST</source>
        <translation>Из кинофильмов</translation>
    </message>
    <message>
        <source>Pop</source>
        <translation>Поп</translation>
    </message>
    <message>
        <source>Rock</source>
        <translation>Рок</translation>
    </message>
    <message>
        <source>Rap</source>
        <translation>Рэп</translation>
    </message>
    <message>
        <source>Retro</source>
        <translation>Ретро</translation>
    </message>
    <message>
        <source>Title and singer</source>
        <translation>Название и исполнитель</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Название</translation>
    </message>
    <message>
        <source>Singer</source>
        <translation>Исполнитель</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Текст</translation>
    </message>
    <message>
        <source>MIDI and LIVE</source>
        <translation>MIDI и LIVE</translation>
    </message>
    <message>
        <source>MIDI only</source>
        <translation>Только MIDI</translation>
    </message>
    <message>
        <source>LIVE only</source>
        <translation>Только LIVE</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Поиск</translation>
    </message>
    <message>
        <source>Search in</source>
        <translation>Где искать</translation>
    </message>
    <message>
        <source>Song type</source>
        <translation>Тип песен</translation>
    </message>
    <message>
        <source>Genre</source>
        <translation>Жанр</translation>
    </message>
    <message>
        <source>Search results</source>
        <translation>Результаты поиска</translation>
    </message>
</context>
<context>
    <name>GuestServer</name>
    <message>
        <source>Cannot listen on %1:%2</source>
        <translation>Не удаётся принимать подключения на %1:%2</translation>
    </message>
</context>
<context>
    <name>GuestSession</name>
    <message>
        <source>The listen address &quot;%1&quot; is not ADDRESS:PORT.</source>
        <translation>Адрес для подключений «%1» не в виде АДРЕС:ПОРТ.</translation>
    </message>
    <message>
        <source>Cannot listen on %1: is another program using the port?</source>
        <translation>Не удаётся принимать подключения на %1: порт занят другой программой?</translation>
    </message>
</context>
<context>
    <name>HistoryModel</name>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>Не удалось записать %1: %2</translation>
    </message>
</context>
<context>
    <name>HistoryView</name>
    <message>
        <source>The evening is saved to %1</source>
        <translation>Вечер сохранён в %1</translation>
    </message>
    <message>
        <source>History of evenings</source>
        <translation>История вечеров</translation>
    </message>
    <message>
        <source>Export CSV…</source>
        <translation>Экспорт в CSV…</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Songs: %1, singers: %2</source>
        <translation>Песен: %1, певцов: %2</translation>
    </message>
    <message>
        <source>No song has been played yet. Every song the device plays while the program is connected is kept here.</source>
        <translation>Ещё не спето ни одной песни. Здесь сохраняется каждая песня, которую устройство играет, пока программа подключена к нему.</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Время</translation>
    </message>
    <message>
        <source>No.</source>
        <translation>№</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Название</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>Исполнитель</translation>
    </message>
    <message>
        <source>Singer</source>
        <translation>Певец</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>Тон</translation>
    </message>
    <message>
        <source>Tempo</source>
        <translation>Темп</translation>
    </message>
    <message>
        <source>To the end</source>
        <translation>До конца</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>да</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>прервана</translation>
    </message>
    <message>
        <source>Export the evening as CSV</source>
        <translation>Экспорт вечера в CSV</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>Файлы CSV (*.csv)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Все файлы (*)</translation>
    </message>
    <message>
        <source>Songs of the evening</source>
        <translation>Песни вечера</translation>
    </message>
</context>
<context>
    <name>KarConnection</name>
    <message>
        <source>Discovering</source>
        <translation>Обнаружение</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>Подключение</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Подключено</translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation>Отключено</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>Database downloading</source>
        <translation>Скачивание базы песен</translation>
    </message>
    <message>
        <source>Database indexing</source>
        <translation>Индексация базы песен</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Готово</translation>
    </message>
</context>
<context>
    <name>KarCtrl</name>
    <message>
        <source>%1
Should the error persist, please contact technical support.</source>
        <translation>%1
Если ошибка повторится, пожалуйста свяжитесь с технической поддержкой.</translation>
    </message>
    <message>
        <source>

Error code: %1.</source>
        <translation>

Код ошибки: %1.</translation>
    </message>
    <message>
        <source>There was an error during attempt to open database.

Please restart application.
</source>
        <translation>Во время открытия базы песен возникла ошибка.

Пожалуйста, перезапустите приложение.</translation>
    </message>
    <message>
        <source>There was an error during building search index.

Please restart application.
</source>
        <translation>При построении поискового индекса возникла ошибка.

Пожалуйста, перезапустите приложение.
</translation>
    </message>
    <message>
        <source>Please switch device to the Karaoke mode</source>
        <translation>Пожалуйста, переключите Караоке-систему в режим Караоке</translation>
    </message>
    <message>
        <source>Karaoke device you are trying to connect to has obsolete firmware version (2.xx). You can use VYN Manager 2 to connect to that device.

In order to update device firmware and use VYN Manager 3 you will need to replace hard drive in karaoke device.
For more details please consult with Orlenta regional representative.</source>
        <translation>Караоке-система, с которой устанавливается соединение, использует устаревшую версию прошивки (2.xx). Вы можете использовать программу VYN Manager 2.

Для обновления прошивки и использования программы VYN Manager 3 требуется замена жесткого диска в караоке-системе! Пожалуйста, свяжитесь с региональным представителем Orlenta для выяснения подробностей.</translation>
    </message>
    <message>
        <source>The address of the karaoke device cannot be used.

Please enter it in the settings as four numbers from 0 to 255 separated by dots, for example 192.168.1.100.
</source>
        <translation>Адрес караоке-системы не может быть использован.

Пожалуйста, введите его в настройках в виде четырех чисел от 0 до 255, разделенных точками, например 192.168.1.100.
</translation>
    </message>
    <message>
        <source>Karaoke device you are trying to connect to has obsolete firmware version %1.%2.%3.
In order to connect to that device please consider firmware upgrade to version %4.%5.%6 or higher (%7).</source>
        <translation>Караоке-система, с которой устанавливается соединение, использует устаревшую версию прошивки %1.%2.%3.
Для продолжения работы программы обновите прошивку до версии %4.%5.%6 или выше (%7).</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;ОК</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Отмена</translation>
    </message>
</context>
<context>
    <name>KeyBindings</name>
    <message>
        <source>Window</source>
        <translation>Окно</translation>
    </message>
    <message>
        <source>Show or hide this list of keys</source>
        <translation>Показать или скрыть этот список клавиш</translation>
    </message>
    <message>
        <source>Go to the next or previous control</source>
        <translation>Перейти к следующему или предыдущему элементу</translation>
    </message>
    <message>
        <source>Go to the queue</source>
        <translation>Перейти к очереди</translation>
    </message>
    <message>
        <source>Go to the search results</source>
        <translation>Перейти к результатам поиска</translation>
    </message>
    <message>
        <source>Go to the black list</source>
        <translation>Перейти к чёрному списку</translation>
    </message>
    <message>
        <source>Go to the top songs</source>
        <translation>Перейти к ТОП-100</translation>
    </message>
    <message>
        <source>Go to the favourites</source>
        <translation>Перейти к избранному</translation>
    </message>
    <message>
        <source>Go to the background audio</source>
        <translation>Перейти к фоновой музыке</translation>
    </message>
    <message>
        <source>On a section title: open or close the section; on a button: press it</source>
        <translation>На заголовке раздела: открыть или закрыть раздел; на кнопке: нажать её</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Поиск</translation>
    </message>
    <message>
        <source>Go to the search field</source>
        <translation>Перейти к полю поиска</translation>
    </message>
    <message>
        <source>Clear the search field</source>
        <translation>Очистить поле поиска</translation>
    </message>
    <message>
        <source>From the search field: go to the results</source>
        <translation>Из поля поиска: перейти к результатам</translation>
    </message>
    <message>
        <source>Lists</source>
        <translation>Списки</translation>
    </message>
    <message>
        <source>Move through the list</source>
        <translation>Перемещение по списку</translation>
    </message>
    <message>
        <source>Search results: queue the song with its options; queue: play the song</source>
        <translation>Результаты поиска: поставить песню в очередь с её параметрами; очередь: воспроизвести песню</translation>
    </message>
    <message>
        <source>Play the song at once</source>
        <translation>Сразу воспроизвести песню</translation>
    </message>
    <message>
        <source>From a row: its key, tempo, melody and line fields (Left and Right change a value)</source>
        <translation>Из строки: её поля тональности, темпа, мелодии и строк (Влево и Вправо меняют значение)</translation>
    </message>
    <message>
        <source>Queue</source>
        <translation>Очередь</translation>
    </message>
    <message>
        <source>Remove the song from the queue</source>
        <translation>Убрать песню из очереди</translation>
    </message>
    <message>
        <source>Move the song one place up</source>
        <translation>Поднять песню на одно место</translation>
    </message>
    <message>
        <source>Move the song one place down</source>
        <translation>Опустить песню на одно место</translation>
    </message>
    <message>
        <source>Undo the last change of the queue</source>
        <translation>Отменить последнее изменение очереди</translation>
    </message>
    <message>
        <source>Redo it</source>
        <translation>Повторить его</translation>
    </message>
    <message>
        <source>Player</source>
        <translation>Плеер</translation>
    </message>
    <message>
        <source>Pause or resume (play when nothing plays)</source>
        <translation>Пауза или продолжение (воспроизведение, когда ничего не играет)</translation>
    </message>
    <message>
        <source>Play the next song of the queue</source>
        <translation>Воспроизвести следующую песню очереди</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Стоп</translation>
    </message>
</context>
<context>
    <name>KeysOverlay</name>
    <message>
        <source>Keyboard shortcuts</source>
        <translation>Сочетания клавиш</translation>
    </message>
    <message>
        <source>F1 or Escape to close</source>
        <translation>F1 или Escape — закрыть</translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>Song counter:</source>
        <translation>Счётчик песен:</translation>
    </message>
    <message>
        <source>Connected to the device</source>
        <translation>Подключено к устройству</translation>
    </message>
    <message>
        <source>Not connected to the device</source>
        <translation>Нет подключения к устройству</translation>
    </message>
    <message>
        <source>Playing: %1</source>
        <translation>Играет: %1</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>Пауза</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Остановлено</translation>
    </message>
    <message>
        <source>A song queued, %1 in the queue</source>
        <translation>Песня поставлена в очередь, в очереди: %1</translation>
    </message>
    <message>
        <source>Several karaoke devices answer.</source>
        <translation>Отвечают несколько караоке-устройств.</translation>
    </message>
    <message>
        <source>No karaoke device is connected.</source>
        <translation>Караоке-устройство не подключено.</translation>
    </message>
    <message>
        <source>Choose the device</source>
        <translation>Выбрать устройство</translation>
    </message>
    <message>
        <source>Search the network</source>
        <translation>Искать в сети</translation>
    </message>
</context>
<context>
    <name>MediaDB</name>
    <message>
        <source>Unknown Title</source>
        <translation>Неизвестное название</translation>
    </message>
    <message>
        <source>Unknown Artist</source>
        <translation>Неизвестный исполнитель</translation>
    </message>
</context>
<context>
    <name>OptionField</name>
    <message>
        <source>Less</source>
        <translation>Меньше</translation>
    </message>
    <message>
        <source>More</source>
        <translation>Больше</translation>
    </message>
</context>
<context>
    <name>Player</name>
    <message>
        <source>Stop</source>
        <translation>Стоп</translation>
    </message>
    <message>
        <source>Play next</source>
        <translation>Воспроизвести следующую</translation>
    </message>
    <message>
        <source>Rewind to start</source>
        <translation>Начать с начала</translation>
    </message>
</context>
<context>
    <name>PlayerStatus</name>
    <message>
        <source>Key</source>
        <translation>Тон</translation>
    </message>
    <message>
        <source>Tempo</source>
        <translation>Темп</translation>
    </message>
    <message>
        <source>Melody</source>
        <translation>Мелодия</translation>
    </message>
    <message>
        <source>Play last</source>
        <translation>Воспроизвести последнюю</translation>
    </message>
    <message>
        <source>Play reserved</source>
        <translation>Воспроизвести из резерва</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Пауза</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Продолжить</translation>
    </message>
</context>
<context>
    <name>PlaylistStore</name>
    <message>
        <source>The background audio playlist could not be read or saved: %1</source>
        <translation>Не удалось прочитать или сохранить список воспроизведения фонового аудио: %1</translation>
    </message>
    <message>
        <source>The background audio playlist was not saved: the stored one could not be read, and is kept as it is.</source>
        <translation>Список воспроизведения фонового аудио не сохранён: сохранённый ранее список не удалось прочитать, и он оставлен как есть.</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Failed to launch application</source>
        <translation>Не удалось запустить приложение</translation>
    </message>
    <message>
        <source>The was an error during application initialization and startup.

Please try again.
</source>
        <translation>Возникла ошибка во время запуска и инициализации приложения.

Пожалуйста, повторите попытку.</translation>
    </message>
    <message>
        <source>There was an unknown error during application and startup.

Please try again.
</source>
        <translation>Возникла неизвестная ошибка во время запуска приложения.

Пожалуйста, повторите попытку.</translation>
    </message>
    <message>
        <source>Playing</source>
        <translation>Воспроизведение</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>Пауза</translation>
    </message>
    <message>
        <source>There was an error connecting to device:

%1

There will be an automatic attempt to reconnect.
</source>
        <translation>При подключении к Караоке-системе возникла ошибка:

%1

Произойдет автоматическая попытка переподключения.</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Да</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Нет</translation>
    </message>
    <message>
        <source>MIDI</source>
        <translation>MIDI</translation>
    </message>
    <message>
        <source>LIVE</source>
        <translation>LIVE</translation>
    </message>
    <message>
        <source>Connection error</source>
        <translation>Ошибка соединения</translation>
    </message>
    <message>
        <source>Incompatible device firmware version</source>
        <translation>Несовместимая версия прошивки устройства</translation>
    </message>
    <message>
        <source>Failed to request firmware version information</source>
        <translation>Не удалось запросить информацию о версии прошивки</translation>
    </message>
    <message>
        <source>Failed to request database</source>
        <translation>Не удалось запросить базу песен</translation>
    </message>
    <message>
        <source>Failed to synchronize database</source>
        <translation>Не удалось синхронизировать базу песен</translation>
    </message>
    <message>
        <source>Failed to download database</source>
        <translation>Не удалось скачать базу песен</translation>
    </message>
    <message>
        <source>Please switch device to the Karaoke mode</source>
        <translation>Пожалуйста, переключите Караоке-систему в режим Караоке</translation>
    </message>
</context>
<context>
    <name>Requests</name>
    <message>
        <source>Guest requests (%1)</source>
        <translation>Заявки гостей (%1)</translation>
    </message>
    <message>
        <source>Guest requests</source>
        <translation>Заявки гостей</translation>
    </message>
    <message>
        <source>Addresses locked out after too many wrong room codes: %1. Close the page to guests and open it again to let them in.</source>
        <translation>Адресов заблокировано после многих неверных кодов комнаты: %1. Чтобы впустить их, закройте страницу для гостей и откройте снова.</translation>
    </message>
    <message>
        <source>Open to guests</source>
        <translation>Открыть для гостей</translation>
    </message>
    <message>
        <source>Accept automatically</source>
        <translation>Принимать автоматически</translation>
    </message>
    <message>
        <source>Guests scan the code or open:</source>
        <translation>Гости сканируют код или открывают:</translation>
    </message>
    <message>
        <source>Room code: %1</source>
        <translation>Код комнаты: %1</translation>
    </message>
    <message>
        <source>New code</source>
        <translation>Новый код</translation>
    </message>
    <message>
        <source>waiting</source>
        <translation>ждёт</translation>
    </message>
    <message>
        <source>waiting for the device</source>
        <translation>ждёт караоке-систему</translation>
    </message>
    <message>
        <source>accepted</source>
        <translation>принята</translation>
    </message>
    <message>
        <source>declined</source>
        <translation>отклонена</translation>
    </message>
    <message>
        <source>sung</source>
        <translation>спета</translation>
    </message>
    <message>
        <source>Accept</source>
        <translation>Принять</translation>
    </message>
    <message>
        <source>Decline</source>
        <translation>Отклонить</translation>
    </message>
</context>
<context>
    <name>Queue</name>
    <message>
        <source>Rotation</source>
        <translation>По кругу</translation>
    </message>
    <message>
        <source>Next up:</source>
        <translation>Следующие:</translation>
    </message>
    <message>
        <source>%1 in %2 min</source>
        <translation>%1 через %2 мин</translation>
    </message>
    <message>
        <source>Reservation</source>
        <translation>Список резервирования</translation>
    </message>
    <message>
        <source>Clear list</source>
        <translation>Очистить список</translation>
    </message>
    <message>
        <source>Total duration:</source>
        <translation>Общая длительность:</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Отменить</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Повторить</translation>
    </message>
</context>
<context>
    <name>QueueItemDelegate</name>
    <message>
        <source>%1. %2, %3, %4, sung by %5</source>
        <translation>%1. %2, %3, %4, поёт %5</translation>
    </message>
    <message>
        <source>%1. %2, %3, %4</source>
        <translation>%1. %2, %3, %4</translation>
    </message>
    <message>
        <source>Move up</source>
        <translation>Переместить вверх</translation>
    </message>
    <message>
        <source>Move down</source>
        <translation>Переместить вниз</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Удалить</translation>
    </message>
</context>
<context>
    <name>QueueUndo</name>
    <message>
        <source>Undo adding the song</source>
        <translation>Отменить добавление песни</translation>
    </message>
    <message>
        <source>Undo removing the song</source>
        <translation>Отменить удаление песни</translation>
    </message>
    <message>
        <source>Undo moving the song</source>
        <translation>Отменить перемещение песни</translation>
    </message>
    <message>
        <source>Undo the change of the song&apos;s parameters</source>
        <translation>Отменить изменение параметров песни</translation>
    </message>
    <message>
        <source>Undo clearing the list</source>
        <translation>Отменить очистку списка</translation>
    </message>
    <message>
        <source>Undo the rotation&apos;s placement</source>
        <translation>Отменить размещение по кругу</translation>
    </message>
    <message>
        <source>Redo adding the song</source>
        <translation>Повторить добавление песни</translation>
    </message>
    <message>
        <source>Redo removing the song</source>
        <translation>Повторить удаление песни</translation>
    </message>
    <message>
        <source>Redo moving the song</source>
        <translation>Повторить перемещение песни</translation>
    </message>
    <message>
        <source>Redo the change of the song&apos;s parameters</source>
        <translation>Повторить изменение параметров песни</translation>
    </message>
    <message>
        <source>Redo clearing the list</source>
        <translation>Повторить очистку списка</translation>
    </message>
    <message>
        <source>Redo the rotation&apos;s placement</source>
        <translation>Повторить размещение по кругу</translation>
    </message>
    <message>
        <source>Cannot undo: the device is not ready</source>
        <translation>Нельзя отменить: устройство не готово</translation>
    </message>
    <message>
        <source>Cannot redo: the device is not ready</source>
        <translation>Нельзя повторить: устройство не готово</translation>
    </message>
    <message>
        <source>Cannot undo: the song has already been sung</source>
        <translation>Нельзя отменить: песня уже спета</translation>
    </message>
    <message>
        <source>Cannot redo: the song has already been sung</source>
        <translation>Нельзя повторить: песня уже спета</translation>
    </message>
    <message>
        <source>Cannot undo: the song is no longer in the list</source>
        <translation>Нельзя отменить: песни больше нет в списке</translation>
    </message>
    <message>
        <source>Cannot redo: the song is no longer in the list</source>
        <translation>Нельзя повторить: песни больше нет в списке</translation>
    </message>
    <message>
        <source>Cannot undo: the list has changed since</source>
        <translation>Нельзя отменить: список с тех пор изменился</translation>
    </message>
    <message>
        <source>Cannot redo: the list has changed since</source>
        <translation>Нельзя повторить: список с тех пор изменился</translation>
    </message>
</context>
<context>
    <name>SettingsDialog</name>
    <message>
        <source>IP &amp;Address:</source>
        <translation>IP &amp;Адрес:</translation>
    </message>
    <message>
        <source>&amp;Capitalize artist names</source>
        <translation>&amp;Исполнители заглавными буквами</translation>
    </message>
    <message>
        <source>Melody &amp;volume:</source>
        <translation>Громкость &amp;мелодии:</translation>
    </message>
    <message>
        <source>&amp;Popular songs first in search</source>
        <translation>&amp;Популярные песни первыми в поиске</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>Выключено</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Тихо</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Нормально</translation>
    </message>
    <message>
        <source>Loud</source>
        <translation>Громко</translation>
    </message>
    <message>
        <source>&amp;Language:</source>
        <translation>&amp;Язык:</translation>
    </message>
    <message>
        <source>&amp;Theme:</source>
        <translation>&amp;Тема:</translation>
    </message>
    <message>
        <source>White</source>
        <translation>Светлая</translation>
    </message>
    <message>
        <source>Black</source>
        <translation>Тёмная</translation>
    </message>
    <message>
        <source>Application restart is required</source>
        <translation>Требуется перезапуск приложения</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>ОК</translation>
    </message>
</context>
<context>
    <name>SongItemDelegate</name>
    <message>
        <source>Play</source>
        <translation>Воспроизведение</translation>
    </message>
</context>
<context>
    <name>SongModelItem</name>
    <message>
        <source>2 lines</source>
        <translation>2 строки</translation>
    </message>
    <message>
        <source>4 lines</source>
        <translation>4 строки</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>По умолчанию</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>Выключено</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Тихо</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Нормально</translation>
    </message>
    <message>
        <source>Loud</source>
        <translation>Громко</translation>
    </message>
    <message>
        <source>N/A</source>
        <translation>Н/Д</translation>
    </message>
</context>
<context>
    <name>SongbookDialog</name>
    <message>
        <source>The songbook cannot be written now.</source>
        <translation>Каталог песен сейчас записать нельзя.</translation>
    </message>
    <message>
        <source>The songbook was not written: %1</source>
        <translation>Каталог песен не записан: %1</translation>
    </message>
    <message>
        <source>The songbook is saved to %1</source>
        <translation>Каталог песен сохранён в %1</translation>
    </message>
    <message>
        <source>Songbook</source>
        <translation>Каталог песен</translation>
    </message>
    <message>
        <source>A PDF of the catalogue to print and hand out to the guests.</source>
        <translation>PDF-файл каталога, чтобы распечатать его и раздать гостям.</translation>
    </message>
    <message>
        <source>Order</source>
        <translation>Порядок</translation>
    </message>
    <message>
        <source>By artist</source>
        <translation>По исполнителю</translation>
    </message>
    <message>
        <source>By title</source>
        <translation>По названию</translation>
    </message>
    <message>
        <source>By number</source>
        <translation>По номеру</translation>
    </message>
    <message>
        <source>Songs</source>
        <translation>Песни</translation>
    </message>
    <message>
        <source>MIDI</source>
        <translation>MIDI</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>LIVE</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Все</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Файл</translation>
    </message>
    <message>
        <source>No file chosen</source>
        <translation>Файл не выбран</translation>
    </message>
    <message>
        <source>Choose…</source>
        <translation>Выбрать…</translation>
    </message>
    <message>
        <source>Writing the songbook… %1%</source>
        <translation>Запись каталога песен… %1%</translation>
    </message>
    <message>
        <source>Write</source>
        <translation>Записать</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Остановить</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Save the songbook as</source>
        <translation>Сохранить каталог песен как</translation>
    </message>
    <message>
        <source>PDF files (*.pdf)</source>
        <translation>Файлы PDF (*.pdf)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Все файлы (*)</translation>
    </message>
</context>
<context>
    <name>SongbookExport</name>
    <message>
        <source>No songs to list: the song catalogue is not loaded yet or holds no songs of this type.</source>
        <translation>Нет песен для каталога: каталог ещё не загружен или в нём нет песен этого типа.</translation>
    </message>
</context>
<context>
    <name>SongbookWriter</name>
    <message>
        <source>Unknown artist</source>
        <translation>Исполнитель не указан</translation>
    </message>
    <message>
        <source>Songbook</source>
        <translation>Каталог песен</translation>
    </message>
    <message>
        <source>Cannot write %1</source>
        <translation>Не удалось записать %1</translation>
    </message>
    <message>
        <source>Page %1</source>
        <translation>Страница %1</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Остановлено</translation>
    </message>
    <message>
        <source>%1 (continued)</source>
        <translation>%1 (продолжение)</translation>
    </message>
</context>
<context>
    <name>Splitter</name>
    <message>
        <source>Resize</source>
        <translation>Изменить размер</translation>
    </message>
</context>
<context>
    <name>TopSongs</name>
    <message>
        <source>Top-100</source>
        <translation>ТОП-100</translation>
    </message>
</context>
<context>
    <name>VolumeSlider</name>
    <message>
        <source>Volume</source>
        <translation>Громкость</translation>
    </message>
</context>
</TS>
