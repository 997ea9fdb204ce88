// The guests' page: search the catalogue as the guest types, look at a
// song, request it under the guest's name, follow the guest's own requests
// and the queue.  Every text from the server or the guest is put into the
// page as text, never as markup.  The server's error texts are for
// programs; the page tells a refusal in its own words, by its status.
'use strict';

const TEXTS = {
  en: {
    title: 'Karaoke', tabSearch: 'Songs', tabMine: 'My requests', tabQueue: 'Queue',
    searchHint: 'Title, artist or words of the song', more: 'More',
    back: 'Back to the songs', number: 'Number', singer: 'Your name',
    key: 'Key (optional)', send: 'Request this song',
    mineEmpty: 'You have not requested a song yet.', queueEmpty: 'The queue is empty.',
    found: (shown, total) => 'Songs found: ' + total + (shown < total ? ', shown: ' + shown : ''),
    none: 'No songs found.', typeToSearch: 'Type a few letters of a title or an artist.',
    noCode: 'This page needs the room code: scan the QR code on the host\'s screen again.',
    sent: 'Request sent. The host will decide.',
    pending: 'waiting for the host', waiting: 'waiting for the karaoke system',
    accepted: 'accepted', declined: 'declined', sung: 'sung',
    unknown: 'unknown',
    waitNow: 'next', waitMinutes: (m) => 'in about ' + m + ' min',
    keyDefault: 'as recorded',
    failed: 'Could not reach the host. Check the Wi-Fi and try again.',
    singerMissing: 'Please enter your name.',
    // The server's refusals by their status, in the page's own words.
    searchRefused: {
      400: 'The search text is too long.',
      403: 'This room code is no longer valid: scan the QR code on the host\'s screen again.',
      429: 'Searching too fast: wait a moment.',
      503: 'The songs are not ready yet. Try again in a moment.'
    },
    requestRefused: {
      400: 'Your name must be 1 to 40 characters long.',
      403: 'This room code is no longer valid: scan the QR code on the host\'s screen again.',
      404: 'This song cannot be requested.',
      413: 'The request is too long.',
      429: 'Too many requests: wait until the host has answered yours.',
      503: 'The host is not ready yet. Try again in a moment.'
    }
  },
  ru: {
    title: 'Караоке', tabSearch: 'Песни', tabMine: 'Мои заявки', tabQueue: 'Очередь',
    searchHint: 'Название, исполнитель или слова песни', more: 'Ещё',
    back: 'Назад к песням', number: 'Номер', singer: 'Ваше имя',
    key: 'Тональность (необязательно)', send: 'Заказать песню',
    mineEmpty: 'Вы ещё не заказали ни одной песни.', queueEmpty: 'Очередь пуста.',
    found: (shown, total) => 'Найдено песен: ' + total + (shown < total ? ', показано: ' + shown : ''),
    none: 'Ничего не найдено.', typeToSearch: 'Наберите несколько букв названия или исполнителя.',
    noCode: 'Странице нужен код комнаты: отсканируйте QR-код на экране ведущего ещё раз.',
    sent: 'Заявка отправлена. Решение за ведущим.',
    pending: 'ждёт ведущего', waiting: 'ждёт караоке-систему',
    accepted: 'принята', declined: 'отклонена', sung: 'спета',
    unknown: 'неизвестно',
    waitNow: 'следующая', waitMinutes: (m) => 'примерно через ' + m + ' мин',
    keyDefault: 'как в записи',
    failed: 'Не удалось связаться с ведущим. Проверьте Wi-Fi и попробуйте ещё раз.',
    singerMissing: 'Введите ваше имя.',
    searchRefused: {
      400: 'Слишком длинный текст поиска.',
      403: 'Этот код комнаты больше не действует: отсканируйте QR-код на экране ведущего ещё раз.',
      429: 'Слишком частый поиск: подождите немного.',
      503: 'Песни ещё не готовы. Попробуйте чуть позже.'
    },
    requestRefused: {
      400: 'Имя должно быть длиной от 1 до 40 знаков.',
      403: 'Этот код комнаты больше не действует: отсканируйте QR-код на экране ведущего ещё раз.',
      404: 'Эту песню заказать нельзя.',
      413: 'Слишком длинная заявка.',
      429: 'Слишком много заявок: дождитесь ответа ведущего на ваши.',
      503: 'Ведущий ещё не готов. Попробуйте чуть позже.'
    }
  }
};

const languages = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || 'en'];
const T = String(languages[0]).toLowerCase().startsWith('ru') ? TEXTS.ru : TEXTS.en;
const PAGE = 50;

const $ = (id) => document.getElementById(id);
const store = {
  get(name, fallback) {
    try { const v = localStorage.getItem(name); return v === null ? fallback : v; } catch (e) { return fallback; }
  },
  set(name, value) {
    try { localStorage.setItem(name, value); } catch (e) { /* private mode: forget on reload */ }
  }
};

function randomToken() {
  const bytes = new Uint8Array(12);
  crypto.getRandomValues(bytes);
  return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
}

const params = new URLSearchParams(location.search);
const code = params.get('code') || store.get('vynCode', '');
if (params.get('code')) store.set('vynCode', code);
let token = store.get('vynToken', '');
if (!token) { token = randomToken(); store.set('vynToken', token); }

function el(tag, className, text) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = String(text);
  return node;
}

function duration(seconds) {
  const s = Math.max(0, Number(seconds) || 0);
  return Math.floor(s / 60) + ':' + String(s % 60).padStart(2, '0');
}

// Every call carries the room code and the phone's token: the server
// answers no one else, and shows a request only to the phone that made it.
async function api(path, options) {
  const opts = Object.assign({ cache: 'no-store' }, options || {});
  opts.headers = Object.assign({ 'X-Guest-Token': token }, opts.headers || {});
  const url = path + (path.includes('?') ? '&' : '?') + 'code=' + encodeURIComponent(code);
  const response = await fetch(url, opts);
  let body = {};
  try { body = await response.json(); } catch (e) { body = {}; }
  return { status: response.status, body };
}

// Texts of the page in the phone's language.
document.documentElement.lang = T === TEXTS.ru ? 'ru' : 'en';
document.title = T.title;
document.querySelectorAll('[data-text]').forEach((node) => { node.textContent = T[node.dataset.text]; });
document.querySelectorAll('[data-placeholder]').forEach((node) => { node.placeholder = T[node.dataset.placeholder]; });
for (let k = -6; k <= 6; ++k) {
  const option = el('option', '', k === 0 ? T.keyDefault : (k > 0 ? '+' + k : String(k)));
  option.value = String(k);
  if (k === 0) option.selected = true;
  $('key').appendChild(option);
}
$('singer').value = store.get('vynSinger', '');
if (!code) {
  $('notice').textContent = T.noCode;
  $('notice').hidden = false;
}

// Views.
const views = { search: 'search-view', mine: 'mine-view', queue: 'queue-view', song: 'song-view' };
let current = 'search';
function show(view) {
  current = view;
  Object.entries(views).forEach(([name, id]) => { $(id).hidden = name !== view; });
  ['search', 'mine', 'queue'].forEach((name) => {
    $('tab-' + name).classList.toggle('active', name === view || (view === 'song' && name === 'search'));
  });
  if (view === 'mine') refreshMine();
  if (view === 'queue') refreshQueue();
}
$('tab-search').addEventListener('click', () => show('search'));
$('tab-mine').addEventListener('click', () => show('mine'));
$('tab-queue').addEventListener('click', () => show('queue'));
$('back').addEventListener('click', () => show('search'));

// Search as the guest types; an answer to an older text is dropped.
let query = '';
let shown = 0;
let total = 0;
let generation = 0;
let timer = 0;

function songRow(song) {
  const li = el('li', 'song');
  const main = el('div', 'main');
  main.appendChild(el('div', 'title', song.title));
  main.appendChild(el('div', 'sub', song.artist));
  li.appendChild(main);
  li.appendChild(el('div', 'side', song.number + '\n' + duration(song.duration)));
  li.addEventListener('click', () => openSong(song));
  return li;
}

async function search(text, offset) {
  const mine = ++generation;
  if (!text) {
    $('results').replaceChildren();
    $('summary').textContent = T.typeToSearch;
    $('more').hidden = true;
    return;
  }
  let answer;
  try {
    answer = await api('/api/search?q=' + encodeURIComponent(text) + '&offset=' + offset + '&limit=' + PAGE);
  } catch (e) {
    if (mine === generation) $('summary').textContent = T.failed;
    return;
  }
  if (mine !== generation) return;
  if (answer.status !== 200) {
    $('summary').textContent = T.searchRefused[answer.status] || T.failed;
    return;
  }
  if (offset === 0) $('results').replaceChildren();
  answer.body.results.forEach((song) => $('results').appendChild(songRow(song)));
  total = answer.body.total;
  shown = offset + answer.body.results.length;
  $('summary').textContent = total ? T.found(shown, total) : T.none;
  $('more').hidden = shown >= total;
}

$('search').addEventListener('input', () => {
  clearTimeout(timer);
  timer = setTimeout(() => { query = $('search').value.trim(); search(query, 0); }, 150);
});
$('more').addEventListener('click', () => search(query, shown));
$('summary').textContent = T.typeToSearch;

// A song's details and the request form.  A request keeps its key until
// the host's program has answered it: sent again after a lost answer, it
// is known and not made twice.
let chosen = null;
let requestKey = null;
let keyFor = '';
function openSong(song) {
  chosen = song;
  requestKey = null;
  $('song-title').textContent = song.title;
  $('song-artist').textContent = song.artist;
  $('song-number').textContent = String(song.number);
  $('song-duration').textContent = duration(song.duration);
  $('form-error').hidden = true;
  show('song');
}

function myRequests() {
  try { return JSON.parse(store.get('vynRequests', '[]')).filter((r) => Number.isInteger(r.id)); } catch (e) { return []; }
}

$('request-form').addEventListener('submit', async (event) => {
  event.preventDefault();
  const singer = $('singer').value.trim();
  if (!singer) {
    $('form-error').textContent = T.singerMissing;
    $('form-error').hidden = false;
    return;
  }
  store.set('vynSinger', singer);
  $('send').disabled = true;
  const request = { number: chosen.number, singer: singer, key: Number($('key').value) };
  const what = JSON.stringify(request);
  if (!requestKey || keyFor !== what) { requestKey = randomToken(); keyFor = what; }
  request.requestKey = requestKey;
  try {
    let answer = null;
    // A busy host answers 503 and drops the call: the same request is sent
    // again a few times, under the same key.
    for (let attempt = 0; attempt < 3; ++attempt) {
      if (attempt > 0) await new Promise((done) => setTimeout(done, 1000 * attempt));
      answer = await api('/api/requests', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify(request)
      });
      if (answer.status !== 503) break;
    }
    if (answer.status !== 201) {
      $('form-error').textContent = T.requestRefused[answer.status] || T.failed;
      $('form-error').hidden = false;
      return;
    }
    requestKey = null;
    const list = myRequests().filter((r) => r.id !== answer.body.id);
    list.push({ id: answer.body.id, title: chosen.title, artist: chosen.artist, singer: singer, state: answer.body.state });
    store.set('vynRequests', JSON.stringify(list.slice(-50)));
    show('mine');
  } catch (e) {
    $('form-error').textContent = T.failed;
    $('form-error').hidden = false;
  } finally {
    $('send').disabled = false;
  }
});

// The guest's own requests, their states asked of the server.
function renderMine(list) {
  $('mine').replaceChildren();
  list.slice().reverse().forEach((r) => {
    const li = el('li', 'request');
    const main = el('div', 'main');
    main.appendChild(el('div', 'title', r.title));
    main.appendChild(el('div', 'sub', r.artist + ' · ' + r.singer));
    li.appendChild(main);
    li.appendChild(el('div', 'side state-' + r.state, T[r.state] || T.unknown));
    $('mine').appendChild(li);
  });
  $('mine-empty').hidden = list.length > 0;
}

async function refreshMine() {
  const list = myRequests();
  renderMine(list);
  const open = list.filter((r) => r.state === 'pending' || r.state === 'waiting' || r.state === 'accepted');
  if (!open.length) return;
  await Promise.all(open.map(async (r) => {
    try {
      const answer = await api('/api/requests/' + r.id);
      // The host's program was restarted: the request is gone.
      r.state = answer.status === 200 ? answer.body.state : 'unknown';
    } catch (e) { /* keep the last state known */ }
  }));
  store.set('vynRequests', JSON.stringify(list));
  if (current === 'mine') renderMine(list);
}

// The queue as guests see it.
async function refreshQueue() {
  let answer;
  try { answer = await api('/api/queue'); } catch (e) { return; }
  if (answer.status !== 200 || current !== 'queue') return;
  $('queue').replaceChildren();
  answer.body.queue.forEach((row, i) => {
    const li = el('li', 'queued');
    const main = el('div', 'main');
    main.appendChild(el('div', 'title', (i + 1) + '. ' + row.title));
    main.appendChild(el('div', 'sub', row.singer ? row.artist + ' · ' + row.singer : row.artist));
    li.appendChild(main);
    li.appendChild(el('div', 'side', i === 0 ? T.waitNow : T.waitMinutes(Math.round(row.wait / 60))));
    $('queue').appendChild(li);
  });
  $('queue-empty').hidden = answer.body.queue.length > 0;
}

setInterval(() => {
  if (document.hidden) return;
  if (current === 'mine') refreshMine();
  if (current === 'queue') refreshQueue();
}, 3000);
