// The page away from a desk, against the native program: played by real
// touch events on a phone and a tablet, by a gamepad, by the keyboard
// alone; installed and offline; what it keeps across visits; the script
// names it refuses; a script as long as natively allowed; the pace at a
// thousand frames a second; the server that sends its files compressed.
// Every wait is on something the page produced.
//   node pocket_test.mjs WEB_DIR NATIVE_BRAXOMEL GOLDEN_DIR
import assert from 'node:assert/strict';
import {execFile, spawn} from 'node:child_process';
import {cpSync, readFileSync, writeFileSync} from 'node:fs';
import {createServer, get} from 'node:http';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';
import {brotliDecompressSync, gunzipSync} from 'node:zlib';

import {openPageIn} from './pages.mjs';
import {runNative, serve} from './support.mjs';
import {browserSuite, kLong, keysOf, playShortGame, test, waitFor, waitForEnd, waitForFrame, waitFrames, waitFramesOrEnd} from './suite.mjs';

const suite = browserSuite(import.meta.url);
const {webDir, native, work, closePage} = suite;
const sourceDir = join(dirname(fileURLToPath(import.meta.url)), '..', '..');

// A new tab; touch: a touch screen of five fingers, as a phone or a tablet.
function openPage(query, {base = suite.server.url, context = suite.browser, ...options} = {}) {
	return openPageIn(suite, context, base + query, options);
}

const recorded = async page => keysOf(await page.evaluate(() => braxomel.recording()));

// The digests of a script's frames, natively.
async function nativeDigests(text, name) {
	const script = join(work, name), digests = join(work, `${name}.digests`);
	writeFileSync(script, text);
	const {status} = await runNative(native, ['--headless', '--script', script, '--frame-digests', digests]);
	return {status, digests: readFileSync(digests, 'utf8')};
}

// ---- Touch ---------------------------------------------------------------

// The centre of an element, or a point of it: fx, fy from 0 to 1.
const spot = (page, selector, fx = 0.5, fy = 0.5) => page.$eval(selector, (e, f) => {
	const r = e.getBoundingClientRect();
	return {x: r.left + r.width * f[0], y: r.top + r.height * f[1]};
}, [fx, fy]);

const touches = (page, type, points) => page.cdp.send('Input.dispatchTouchEvent',
	{type, touchPoints: points.map((p, i) => ({x: p.x, y: p.y, id: p.id ?? i, radiusX: 4, radiusY: 4, force: 1}))});

async function tap(page, selector) {
	const at = await spot(page, selector);
	await touches(page, 'touchStart', [at]);
	await touches(page, 'touchEnd', []);
}

// A thumb on the d-pad: directions by where on it the finger is.
const kDpad = {Left: [0.12, 0.5], Right: [0.88, 0.5], Up: [0.5, 0.12], Down: [0.5, 0.88]};
const onDpad = (page, direction) => spot(page, '#dpad', ...kDpad[direction]);

const kControls = ['Left', 'Right', 'Up', 'Down', 'X', 'Z', 'Space', 'F', 'A', 'S', 'Enter', 'Pause'];

// Where the picture and the touch keys are: none over the picture, each
// at least 48 pixels square, on the screen.
const layout = page => page.evaluate(names => {
	const box = e => { const r = e.getBoundingClientRect(); return {x: r.left, y: r.top, w: r.width, h: r.height}; };
	const controls = names.map(name => {
		const e = document.querySelector(`.touch-keys [aria-label="${name}"]`);
		return e && {name, visible: e.offsetParent !== null, ...box(e)};
	});
	return {picture: box(document.getElementById('screen')), controls, width: innerWidth, height: innerHeight};
}, kControls);

function assertControlsBeside(g, what) {
	const p = g.picture;
	for (const c of g.controls) {
		assert.ok(c && c.visible, `${what}: ${c?.name} is not shown`);
		assert.ok(c.w >= 48 && c.h >= 48, `${what}: ${c.name} is ${c.w} x ${c.h}`);
		assert.ok(c.x >= 0 && c.y >= 0 && c.x + c.w <= g.width && c.y + c.h <= g.height, `${what}: ${c.name} is off the screen`);
		const apart = c.x >= p.x + p.w || c.x + c.w <= p.x || c.y >= p.y + p.h || c.y + c.h <= p.y;
		assert.ok(apart, `${what}: ${c.name} lies over the picture`);
	}
	assert.ok(p.w >= 0.5 * Math.min(g.width, 4 / 3 * g.height) - 1, `${what}: the picture is only ${p.w} wide`);
}

const kDevices = [
	['a phone upright', {width: 390, height: 844}],
	['a phone on its side', {width: 844, height: 390}],
	['a tablet', {width: 1180, height: 820}],
];

test('touches play a whole game on a phone and a tablet, beside the picture, and it replays natively', async () => {
	for (const [what, viewport] of kDevices) {
		const page = await openPage('?clock=41000&digests=1', {viewport, touch: true});
		const before = await page.evaluate(() => ({url: location.href, history: history.length}));
		await tap(page, '#start');
		await waitForFrame(page, 3);
		// The tap that took the note away is no key of the game's.
		assertControlsBeside(await layout(page), what);
		await waitForFrame(page, 105);  // the size selection
		for (const name of ['Right', 'Left']) {
			const at = await onDpad(page, name);
			await touches(page, 'touchStart', [at]);
			await touches(page, 'touchEnd', []);
			await waitFrames(page, 3);
		}
		await tap(page, '[aria-label="Enter"]');
		await waitFrames(page, 10);
		// A thumb slides from Left through Up to Right without lifting.
		const left = await onDpad(page, 'Left'), up = await onDpad(page, 'Up'), right = await onDpad(page, 'Right');
		await touches(page, 'touchStart', [left]);
		await waitFrames(page, 2);
		await touches(page, 'touchMove', [up]);
		await waitFrames(page, 2);
		await touches(page, 'touchMove', [right]);
		await waitFrames(page, 2);
		await touches(page, 'touchEnd', []);
		// Two fingers at once, then Down.
		const x = await spot(page, '[aria-label="X"]'), z = await spot(page, '[aria-label="Z"]');
		await touches(page, 'touchStart', [{...x, id: 1}, {...z, id: 2}]);
		await touches(page, 'touchEnd', []);
		await waitFrames(page, 2);
		await tap(page, '[aria-label="Down"]');
		await waitFrames(page, 2);
		// A fast swipe across the whole page goes nowhere.
		const y = 4;
		await touches(page, 'touchStart', [{x: 2, y}]);
		for (let i = 1; i <= 6; i++) await touches(page, 'touchMove', [{x: 2 + i * (viewport.width - 4) / 6, y}]);
		await touches(page, 'touchEnd', []);
		// Space settles the next piece in the top row: GAME OVER, and a tap
		// ends it (on the first screen; the others end as Esc would).
		await waitFrames(page, 3);
		await tap(page, '[aria-label="Space"]');
		await waitFrames(page, 3);
		await tap(page, '[aria-label="Space"]');
		if (what !== kDevices[0][0]) await page.evaluate(() => { braxomel.stop(); });
		while (!(await page.evaluate(() => braxomel.ended))) {
			await tap(page, '[aria-label="F"]');
			await waitFramesOrEnd(page, 20);
		}
		const after = await page.evaluate(() => ({url: location.href, history: history.length, x: scrollX, y: scrollY,
			scale: visualViewport.scale}));
		assert.deepEqual([after.url, after.history], [before.url, before.history], `${what}: the swipe went somewhere`);
		assert.deepEqual([after.x, after.y, after.scale], [0, 0, 1], `${what}: the page moved`);
		const text = await page.evaluate(() => braxomel.recording());
		const names = keysOf(text).map(k => k[1]);
		assert.deepEqual(names.slice(0, 8), ['Right', 'Left', 'Enter', 'Left', 'Up', 'Right', 'x', 'z'], `${what}: ${names}`);
		assert.deepEqual(names.slice(8, 11), ['Down', 'Space', 'Space'], `${what}: ${names}`);
		assert.equal(await page.evaluate(() => braxomel.status), 0, what);
		const want = await nativeDigests(text, `touch-${viewport.width}.txt`);
		assert.equal(want.status, 0, what);
		assert.equal(await page.evaluate(() => braxomel.digests()), want.digests, `${what}: the replay differs`);
		await closePage(page);
	}
});

test('a held direction on the d-pad repeats as a held pad does, and the keys hide while a keyboard plays', async () => {
	const page = await openPage('?clock=42000', {viewport: {width: 390, height: 844}, touch: true});
	await tap(page, '#start');
	await waitForFrame(page, 105);
	await touches(page, 'touchStart', [await onDpad(page, 'Right')]);
	await waitFor(page, () => braxomel.recording().includes(' Right\n'));
	const pressed = Number((await recorded(page))[0][0]);
	await waitForFrame(page, pressed + 26);
	await touches(page, 'touchEnd', []);
	await waitFrames(page, 10);
	// At 35 frames a second: 0.5 s, then 10 a second.
	const frames = (await recorded(page)).map(k => Number(k[0]) - pressed);
	assert.deepEqual(frames.slice(0, 4), [0, 18, 21, 25]);
	assert.ok(frames.length <= 5 && frames.slice(4).every(f => f === 28), `repeats after the release: ${frames}`);

	const shown = () => page.$eval('#dpad', e => getComputedStyle(e).display !== 'none');
	assert.equal(await shown(), true);
	await page.keyboard.press('KeyA');
	await waitFor(page, () => getComputedStyle(document.getElementById('dpad')).display === 'none');
	await tap(page, '#stage');
	assert.equal(await shown(), true, 'a touch did not bring the keys back');
	await closePage(page);

	// Without a touch screen there are none.
	const desk = await openPage('?clock=42000');
	await desk.click('#stage');
	await waitForFrame(desk, 3);
	assert.equal(await desk.$eval('#dpad', e => getComputedStyle(e).display), 'none');
	await closePage(desk);
});

// ---- Gamepads ---------------------------------------------------------------

// navigator.getGamepads with one pad of the standard layout, set by the test.
function stubPads() {
	window.stubPad = null;
	window.setPad = (buttons, axes) => {
		window.stubPad = {index: 0, id: 'stub pad', connected: true, mapping: 'standard', timestamp: performance.now(),
			buttons: Array.from({length: 17}, (_, i) => ({pressed: buttons.includes(i), value: buttons.includes(i) ? 1 : 0})),
			axes: axes || [0, 0, 0, 0]};
	};
	navigator.getGamepads = () => [window.stubPad, null, null, null];
}

test('a gamepad plugged in while playing gives the mapped keys, the native repeat and the stick\'s thresholds', async () => {
	const page = await openPage('?clock=43000', {before: stubPads});
	await page.click('#stage');
	await waitForFrame(page, 105);
	const pad = async (buttons, axes, frames = 3) => {
		await page.evaluate((b, a) => setPad(b, a), buttons, axes);
		await waitFrames(page, frames);
	};
	await pad([], null);  // plugged in
	// The d-pad's right, held: its repeats, counted in frames.
	await page.evaluate(() => setPad([15]));
	await waitFor(page, () => braxomel.recording().includes(' Right\n'));
	const pressed = Number((await recorded(page))[0][0]);
	await waitForFrame(page, pressed + 26);
	await pad([], null);
	let frames = (await recorded(page)).map(k => Number(k[0]) - pressed);
	assert.deepEqual(frames.slice(0, 4), [0, 18, 21, 25]);
	// The stick takes hold beyond 16000 and lets go only within 12000.
	const before = (await recorded(page)).length;
	for (const x of [15000, 17000, 13000, 17000, 11000, 17000, 0]) await pad([], [x / 32767, 0]);
	assert.deepEqual((await recorded(page)).slice(before).map(k => k[1]), ['Right', 'Right']);
	// The buttons, by where they sit: south turns, east turns back.
	const buttons = [[9, 'Enter'], [0, 'x'], [1, 'z'], [3, 'f'], [4, 'a'], [5, 's']];
	const start = (await recorded(page)).length;
	for (const [button] of buttons) {
		await pad([button], null);
		await pad([], null);
	}
	assert.deepEqual((await recorded(page)).slice(start).map(k => k[1]), buttons.map(b => b[1]));
	// Guide pauses and goes on; no frame passes meanwhile, but the pad is read.
	const looks = async n => waitFor(page, p => braxomel.polls >= p, (await page.evaluate(() => braxomel.polls)) + n);
	await page.evaluate(() => setPad([16]));
	await waitFor(page, () => document.title === 'BRAXOMEL (paused)');
	await page.evaluate(() => setPad([]));
	await looks(3);
	await page.evaluate(() => setPad([16]));
	await waitFor(page, () => document.title === 'BRAXOMEL');
	await pad([], null);
	// West settles the piece in the top row; Back (Esc) ends GAME OVER.
	await pad([2], null);
	await pad([], null);
	assert.equal((await recorded(page)).pop()[1], 'Space');
	while (!(await page.evaluate(() => braxomel.ended))) {
		await page.evaluate(() => setPad([8]));
		await waitFramesOrEnd(page, 3);
		await page.evaluate(() => setPad([]));
		await waitFramesOrEnd(page, 20);
	}
	assert.equal((await recorded(page)).pop()[1], 'Esc');
	await closePage(page);
});

// ---- The keyboard alone ------------------------------------------------------

test('from the keyboard alone: the start note, Tab through the page, Esc back to the game, and "Play again"', async () => {
	const page = await openPage('?clock=44000&digests=1');
	assert.match(await page.$eval('#screen', e => e.getAttribute('aria-label')), /game/);
	// Enter takes the note away, held long enough to repeat: no key of the game's.
	for (const autoRepeat of [false, true, true])
		await page.cdp.send('Input.dispatchKeyEvent', {type: 'keyDown', key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13, autoRepeat});
	await waitForFrame(page, 5);
	await page.cdp.send('Input.dispatchKeyEvent', {type: 'keyUp', key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13});
	await waitForFrame(page, 105);  // the size selection
	assert.deepEqual(await recorded(page), []);
	assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');

	// Tab goes through the page's controls in order, each with its focus shown.
	const focused = () => page.evaluate(() => {
		const e = document.activeElement;
		return {name: e.id || e.name || e.getAttribute('aria-label') || e.textContent, outline: getComputedStyle(e).outlineStyle};
	});
	const order = [];
	for (let i = 0; i < 8; i++) {
		await page.keyboard.press('Tab');
		const f = await focused();
		assert.notEqual(f.outline, 'none', `${f.name} shows no focus`);
		order.push(f.name);
	}
	assert.deepEqual(order, ['fullscreen', 'save-recording', 'share', 'clip-open', 'calm', 'square_pixels', 'auto_pause', 'screenshot_size']);
	// Keys on a control are the control's; Esc gives them back to the game.
	await page.keyboard.press('ArrowLeft');
	await page.keyboard.press('Escape');
	assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
	await waitFrames(page, 5);
	assert.deepEqual(await recorded(page), [], 'a key on a control, or the Esc, reached the game');
	await page.keyboard.press('Enter');
	await waitFrames(page, 10);
	await page.keyboard.press('Escape');
	await waitForEnd(page);
	// "Play again" has the focus: Enter starts a fresh game in the same page.
	assert.equal(await page.evaluate(() => document.activeElement.id), 'again');
	const first = await page.evaluate(() => braxomel.recording());
	await page.keyboard.press('Enter');
	await waitFor(page, () => braxomel.runs === 2 && !braxomel.ended);
	assert.equal(await page.evaluate(() => location.href), suite.server.url + '?clock=44000&digests=1', 'the page reloaded');
	await playShortGame(page);
	const second = await page.evaluate(() => braxomel.recording());
	assert.deepEqual(keysOf(second).map(k => k[1]), ['Enter', 'Esc']);
	assert.notEqual(second, first);
	// The same clock and keys give the same pictures as a program just started.
	const want = await nativeDigests(second, 'again.txt');
	assert.equal(await page.evaluate(() => braxomel.digests()), want.digests);
	await closePage(page);
});

// ---- Kept across visits ------------------------------------------------------

test('settings and games are kept across a reload; a kept game is watched, downloaded and deleted', async () => {
	const context = await suite.browser.createBrowserContext();
	try {
		const noPersist = () => { navigator.storage.persist = () => Promise.resolve(false);
			navigator.storage.persisted = () => Promise.resolve(false); };
		const page = await openPage('?clock=45000&digests=1', {context, before: noPersist});
		// The settings' panel comes from the program's table of options.
		await page.waitForSelector('#settings [name="repeat_rate"]');
		await page.click('[name="square_pixels"]');
		await page.click('[name="auto_pause"]');  // "no auto pause": keep playing in a hidden tab
		await page.select('[name="screenshot_size"]', '1600x1200');
		await page.reload();
		await page.waitForSelector('#settings [name="repeat_rate"]');
		const shown = () => page.$$eval('#settings input, #settings select',
			all => all.map(e => [e.name, e.type === 'checkbox' ? e.checked : e.value]));
		assert.deepEqual(await shown(), [['calm', false], ['square_pixels', true], ['auto_pause', true],
			['screenshot_size', '1600x1200'], ['repeat_delay_ms', '500'], ['repeat_rate', '10']]);
		assert.deepEqual(await page.evaluate(() => JSON.parse(localStorage.getItem('braxomel.settings'))),
			{square_pixels: 'true', auto_pause: 'false', screenshot_size: '1600x1200'});
		// The address wins for its visit, and the kept value stays.
		await page.goto(suite.server.url + '?clock=45000&digests=1&square_pixels=0');
		await page.waitForSelector('#settings [name="repeat_rate"]');
		assert.equal(await page.$eval('[name="square_pixels"]', e => e.checked), false);
		await page.goto(suite.server.url + '?clock=45000&digests=1');
		await page.waitForSelector('#settings [name="repeat_rate"]');
		assert.equal(await page.$eval('[name="square_pixels"]', e => e.checked), true);

		// A game, 16:10 as kept, kept when it ends; the browser did not
		// promise to keep it.
		await page.click('#stage');
		await waitForFrame(page, 105);
		const shape = await page.$eval('#screen', e => e.getBoundingClientRect().width / e.getBoundingClientRect().height);
		assert.ok(Math.abs(shape - 1.6) < 0.01, `the picture is ${shape}:1`);
		await page.keyboard.press('Enter');
		await waitFrames(page, 30);
		await page.keyboard.press('Escape');
		await waitForEnd(page);
		const played = await page.evaluate(() => braxomel.recording());
		assert.match(played, /^clock 45000\nfps 35\n/);
		await waitFor(page, () => document.querySelectorAll('#recordings li').length === 1);
		assert.match(await page.$eval('#storage', e => e.textContent), /not promised to keep/);

		await page.reload();
		await waitFor(page, () => braxomel.listed > 0);
		assert.equal(await page.$$eval('#recordings li', all => all.length), 1);
		assert.match(await page.$eval('#recordings li .what', e => e.textContent), /, \d+ s$/);
		// Watching it shows the native pictures.
		await page.click('#recordings [data-action="watch"]');
		await waitForEnd(page);
		const want = await nativeDigests(played, 'kept.txt');
		assert.equal(await page.evaluate(() => braxomel.status), want.status);
		assert.equal(await page.evaluate(() => braxomel.digests()), want.digests);
		// Downloaded, it is the game's recording.
		const downloads = suite.folder('kept-download');
		// (Downloads in a context of its own are the tab's to allow.)
		await page.cdp.send('Page.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
		await page.click('#recordings [data-action="download"]');
		const file = await waitForDownload(downloads);
		assert.equal(readFileSync(file, 'utf8'), played);
		await page.click('#recordings [data-action="delete"]');
		await waitFor(page, () => document.querySelectorAll('#recordings li').length === 0);
		await page.reload();
		await waitFor(page, () => braxomel.listed > 0);
		assert.equal(await page.$$eval('#recordings li', all => all.length), 0);

		// Only the last 20 games stay.
		const left = await page.evaluate(async () => {
			const store = BraxomelStore.Recordings();
			for (let i = 0; i < 22; i++) await store.keep({date: 1000 + i, frames: 35, fps: 35, text: `${i}\n`});
			return (await store.list()).map(g => g.text);
		});
		assert.equal(left.length, 20);
		assert.deepEqual([left[0], left[19]], ['21\n', '2\n']);
		await closePage(page);
	} finally {
		await context.close();
	}
});

async function waitForDownload(dir) {
	const {readdirSync} = await import('node:fs');
	for (let waited = 0; waited < kLong; waited += 50) {
		const name = readdirSync(dir).find(n => /^braxomel-\d{8}-\d{6}\.txt$/.test(n));
		if (name) return join(dir, name);
		await new Promise(resolve => setTimeout(resolve, 50));
	}
	throw new Error(`no download in ${dir}`);
}

// The keys panel's field for a control, as a player fills it: its text
// replaced, then the focus taken on (which is when a field's change counts).
async function bindInPanel(page, action, names) {
	const field = `#bindings [name="key_${action}"]`;
	await page.click(field, {clickCount: 3});
	await page.keyboard.press('Backspace');
	if (names) await page.type(field, names);
	await page.keyboard.press('Tab');
	return page.$eval(field, e => ({why: e.parentElement.querySelector('.binding-why').textContent,
		invalid: e.getAttribute('aria-invalid'), kept: JSON.parse(localStorage.getItem('braxomel.keys') || '{}')}));
}

test('the keys panel: names checked as the settings file checks them, kept across a reload, played as the game\'s keys', async () => {
	const context = await suite.browser.createBrowserContext();
	try {
		const page = await openPage('?clock=43000', {context, before: stubPads});
		await page.click('#bindings summary');
		await waitFor(page, () => document.querySelectorAll('#bindings input').length === 15);
		assert.equal(await page.$eval('[name="key_left"]', e => e.placeholder), 'Left, pad:dpleft');
		assert.equal(await page.$eval('[name="key_pause"]', e => e.placeholder), 'Pause, P, pad:guide');
		// Refused, with the settings file's words, and not kept.
		for (const [action, names, why] of [
			['left', 'Nokey', /^key_left: unknown key "Nokey"$/],
			['left', 'J, ', /^key_left needs names split by commas/],
			['turn', 'pad:q', /^key_turn: unknown pad button "pad:q"$/],
		]) {
			const said = await bindInPanel(page, action, names);
			assert.match(said.why, why, `${action} = ${names}`);
			assert.equal(said.invalid, 'true');
			assert.deepEqual(said.kept, {});
		}
		// Kept; a name the player gave one control already is refused for another.
		assert.deepEqual((await bindInPanel(page, 'left', 'J')).kept, {left: 'J'});
		assert.deepEqual((await bindInPanel(page, 'flash', 'pad:a')).kept, {left: 'J', flash: 'pad:a'});
		const taken = await bindInPanel(page, 'right', 'j');
		assert.match(taken.why, /^key_right: j is bound to left already$/);
		assert.deepEqual(taken.kept, {left: 'J', flash: 'pad:a'});
		// Empty gives the defaults back.
		assert.deepEqual((await bindInPanel(page, 'right', '')).kept, {left: 'J', flash: 'pad:a'});
		assert.match(await page.$eval('#bindings .binding-note', e => e.textContent), /right has its default keys again/);

		await page.reload();
		await page.click('#bindings summary');
		await waitFor(page, () => document.querySelectorAll('#bindings input').length === 15);
		assert.equal(await page.$eval('[name="key_left"]', e => e.value), 'J');
		assert.equal(await page.$eval('[name="key_flash"]', e => e.value), 'pad:a');

		// A game: J is Left now, and the arrow no longer anything; the
		// pad's south flashes instead of turning. The recording holds the
		// game's keys, so it replays natively, with no bindings.
		await page.click('#stage');
		await waitForFrame(page, 105);
		await page.keyboard.press('KeyJ');
		await waitFrames(page, 3);
		await page.keyboard.press('ArrowLeft');
		await waitFrames(page, 3);
		await page.evaluate(() => setPad([]));
		await waitFrames(page, 3);
		await page.evaluate(() => setPad([0]));
		await waitFrames(page, 3);
		await page.evaluate(() => setPad([]));
		await waitFrames(page, 3);
		// Enter starts the game, Esc ends it.
		await page.keyboard.press('Enter');
		await waitFrames(page, 10);
		await page.keyboard.press('Escape');
		await waitForEnd(page);
		const text = await page.evaluate(() => braxomel.recording());
		assert.deepEqual(keysOf(text).map(k => k[1]), ['Left', 'f', 'Enter', 'Esc']);
		const replay = await nativeDigests(text, 'bound.txt');
		assert.equal(replay.status, 0);
		await closePage(page);
	} finally {
		await context.close();
	}
});

// ---- Installed and offline ---------------------------------------------------

const pngSize = bytes => ({width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20)});

test('the manifest names the game, its start and its icons, which are the sizes they say', async () => {
	const page = await openPage('');
	const head = await page.evaluate(() => ({
		manifest: document.querySelector('link[rel="manifest"]').href,
		apple: document.querySelector('meta[name="apple-mobile-web-app-capable"]')?.content,
		viewport: document.querySelector('meta[name="viewport"]').content,
	}));
	assert.equal(head.apple, 'yes');
	assert.match(head.viewport, /viewport-fit=cover/);
	const manifest = await (await fetch(head.manifest)).json();
	assert.equal(manifest.name, 'BRAXOMEL');
	assert.ok(manifest.short_name && manifest.short_name.length <= 12);
	assert.equal(new URL(manifest.start_url, head.manifest).href, suite.server.url);
	assert.ok(['standalone', 'fullscreen'].includes(manifest.display));
	assert.match(manifest.theme_color, /^#[0-9a-f]{6}$/i);
	assert.match(manifest.background_color, /^#[0-9a-f]{6}$/i);
	const sizes = [];
	for (const icon of manifest.icons) {
		const bytes = Buffer.from(await (await fetch(new URL(icon.src, head.manifest))).arrayBuffer());
		const {width, height} = pngSize(bytes);
		assert.equal(icon.sizes, `${width}x${height}`, icon.src);
		assert.equal(icon.type, 'image/png');
		sizes.push(icon.sizes);
	}
	assert.deepEqual(sizes.sort(), ['192x192', '512x512']);
	await closePage(page);
});

// Where the browser gives no worker (a private window, a page not served
// over https), the page says that it needs the network, and plays.
test('without service workers the page says every visit needs the network, and plays', async () => {
	const page = await openPage('', {before: () => { delete Navigator.prototype.serviceWorker; }});
	await waitFor(page, () => braxomel.messages.some(m => /keeps no page for use offline/.test(m)));
	assert.equal(await page.evaluate(() => 'serviceWorker' in navigator), false);
	await page.click('#stage');
	await waitForFrame(page, 10);
	assert.equal(await page.evaluate(() => braxomel.ended), false);
	await closePage(page);
});

// The worker's cache names, once it holds every file of this version.
const cached = page => page.evaluate(async () => {
	await navigator.serviceWorker.ready;
	return (await caches.keys()).sort();
});

test('after one visit the page plays offline; a new build replaces the kept one', async () => {
	// A folder of its own, to build anew.
	const folder = suite.folder('page-copy');
	cpSync(webDir, folder, {recursive: true});
	const own = await serve([folder]);
	const context = await suite.browser.createBrowserContext();
	try {
		const version = () => /braxomel\.js\?v=([0-9a-f]+)/.exec(readFileSync(join(folder, 'index.html'), 'utf8'))[1];
		const first = version();
		const page = await openPage('', {base: own.url, context});
		await waitFor(page, () => navigator.serviceWorker.controller !== null);
		assert.deepEqual(await cached(page), [`braxomel-${first}`]);
		await page.setOfflineMode(true);
		await page.reload();
		await page.click('#stage');
		await waitForFrame(page, 10);
		assert.equal(await page.evaluate(() => braxomel.ended), false);
		await page.setOfflineMode(false);

		// Rebuilt: another program, so another version, stamped as the build does.
		writeFileSync(join(folder, 'braxomel.js'), readFileSync(join(folder, 'braxomel.js'), 'utf8') + '\n// rebuilt\n');
		await new Promise((resolve, reject) => execFile('cmake', [`-DSOURCE=${join(sourceDir, 'page')}`,
			`-DOUT=${folder}`, '-P', join(sourceDir, 'cmake', 'WebStamp.cmake')], error => error ? reject(error) : resolve()));
		const second = version();
		assert.notEqual(second, first);
		await page.reload();
		await waitFor(page, v => caches.keys().then(k => k.length === 1 && k[0] === `braxomel-${v}`), second);
		await page.setOfflineMode(true);
		await page.reload();
		assert.ok((await page.evaluate(() => document.querySelector('script[src^="braxomel.js"]').src)).endsWith(second));
		await page.click('#stage');
		await waitForFrame(page, 10);
		await page.setOfflineMode(false);
		await closePage(page);
	} finally {
		await context.close();
		await own.close();
	}
});

test('opened as a file, the page says it must be served, and how', async () => {
	const page = await openPage('', {base: `file://${webDir}/index.html`});
	const said = await page.evaluate(() => ({served: !document.getElementById('served').hidden,
		text: document.getElementById('served').textContent, app: document.getElementById('app').hidden}));
	assert.ok(said.served && said.app);
	assert.match(said.text, /must be served.*make play-web/s);
	await closePage(page);
});

// ---- Scripts -------------------------------------------------------------------

test('only a plain file name beside the page is a script: any other is refused with status 2', async () => {
	// A script that a way out of the page's folder might reach, and another
	// host that counts what it is asked.
	writeFileSync(join(work, 'evil.txt'), '0 Esc\n');
	let asked = 0;
	const counting = createServer((req, res) => { asked++; res.end('0 Esc\n'); });
	await new Promise(resolve => counting.listen(0, '127.0.0.1', resolve));
	const other = `127.0.0.1:${counting.address().port}`;
	try {
		const names = [`%5C%5C${other}%5Cevil.txt`, `%2F%2F${other}%2Fevil.txt`, `http://${other}/evil.txt`, `//${other}/evil.txt`,
			'..%2Fevil.txt', '../evil.txt', '..', '.', 'sub/evil.txt', 'sub%2Fevil.txt', 'javascript:1', 'data:,0%20Esc',
			'evil.txt%3Fx', 'evil.txt%23x', '%20evil.txt', '', `%5C${other}%5Cevil.txt`, 'evil.txt%00'];
		for (const name of names) {
			const page = await openPage(`?script=${name}`);
			await waitForEnd(page);
			const {status, messages} = await page.evaluate(() => ({status: braxomel.status, messages: braxomel.messages}));
			assert.equal(status, 2, name);
			assert.ok(messages.some(m => /not the name of a file beside the page/.test(m)), `${name}: ${messages}`);
			await closePage(page);
		}
		assert.equal(asked, 0, 'another host was asked for a script');
	} finally {
		counting.close();
	}
});

test('a script of a million key lines ends as natively, and one line more is refused as natively', async () => {
	for (const [lines, name] of [[1000000, 'million.txt'], [1000001, 'too-many.txt']]) {
		writeFileSync(join(work, name), '0 x\n'.repeat(lines) + 'end 40\n');
		const want = await runNative(native, ['--headless', '--script', join(work, name)]);
		const page = await openPage(`?script=${name}&fast=1`);
		await waitForEnd(page);
		const {status, messages} = await page.evaluate(() => ({status: braxomel.status, messages: braxomel.messages}));
		assert.equal(status, want.status, `${name}: ${messages}`);
		assert.deepEqual(messages, want.stderr.trim().split('\n').filter(Boolean).map(l => l.replace(`${work}/`, '')), name);
		await closePage(page);
	}
});

// ---- The pace ---------------------------------------------------------------------

test('paced at a thousand frames a second, game time keeps to the clock, drawn once a refresh', async () => {
	const page = await openPage('?clock=46000&fps=1000');
	await page.click('#stage');
	// In play every frame changes the picture (the colours cycle).
	await waitForFrame(page, 500);
	await page.keyboard.press('Enter');
	await waitFrames(page, 500);
	// The browser's refreshes, counted beside the page's pictures.
	const start = await page.evaluate(() => {
		window.refreshes = 0;
		const count = () => { window.refreshes++; requestAnimationFrame(count); };
		requestAnimationFrame(count);
		return {frame: braxomel.frame, draws: braxomel.draws, at: performance.now()};
	});
	await waitForFrame(page, start.frame + 3000);
	const end = await page.evaluate(() => ({frame: braxomel.frame, draws: braxomel.draws, at: performance.now(),
		refreshes: window.refreshes}));
	const rate = (end.frame - start.frame) / ((end.at - start.at) / 1000);
	assert.ok(Math.abs(rate - 1000) <= 20, `${rate.toFixed(1)} frames a second`);
	const drawn = end.draws - start.draws;
	assert.ok(drawn <= end.refreshes + 2 && drawn >= end.refreshes / 2, `${drawn} pictures in ${end.refreshes} refreshes`);
	await closePage(page);
});

// ---- The server ---------------------------------------------------------------------

function request(url, headers = {}) {
	return new Promise((resolve, reject) => {
		get(url, {headers}, response => {
			const chunks = [];
			response.on('data', c => chunks.push(c));
			response.on('end', () => resolve({status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks)}));
		}).on('error', reject);
	});
}

test('serve_web.py sends each file compressed as asked, kept for good by its version, the rest checked again', async () => {
	const child = spawn('python3', [join(sourceDir, 'tools', 'serve_web.py'), webDir, '--port', '0'], {stdio: ['ignore', 'pipe', 'pipe']});
	try {
		const base = await new Promise((resolve, reject) => {
			child.stdout.on('data', d => { const m = /(http:\/\/\S+)/.exec(String(d)); if (m) resolve(m[1]); });
			child.on('exit', code => reject(new Error(`serve_web.py ended with ${code}`)));
		});
		const html = readFileSync(join(webDir, 'index.html'));
		const version = /braxomel\.js\?v=([0-9a-f]+)/.exec(String(html))[1];
		for (const name of ['braxomel.wasm', 'braxomel.js', 'index.html']) {
			const raw = readFileSync(join(webDir, name));
			const url = `${base}${name}?v=${version}`;
			const br = await request(url, {'Accept-Encoding': 'gzip, deflate, br'});
			assert.equal(br.headers['content-encoding'], 'br', name);
			assert.ok(brotliDecompressSync(br.body).equals(raw), `${name}: the brotli body`);
			const gz = await request(url, {'Accept-Encoding': 'gzip'});
			assert.equal(gz.headers['content-encoding'], 'gzip', name);
			assert.ok(gunzipSync(gz.body).equals(raw), `${name}: the gzip body`);
			const plain = await request(url, {'Accept-Encoding': 'br;q=0, identity'});
			assert.equal(plain.headers['content-encoding'], undefined, name);
			assert.ok(plain.body.equals(raw), `${name}: the plain body`);
			assert.match(br.headers['cache-control'], /immutable/, name);
			assert.equal(br.headers.vary, 'Accept-Encoding');
			const again = await request(url, {'Accept-Encoding': 'br', 'If-None-Match': br.headers.etag});
			assert.equal(again.status, 304, name);
		}
		assert.equal((await request(`${base}braxomel.wasm?v=${version}`)).headers['content-type'], 'application/wasm');
		for (const name of ['', 'sw.js', 'index.html'])
			assert.equal((await request(base + name)).headers['cache-control'], 'no-cache', name || '/');
		for (const name of ['..%2F..%2Fetc%2Fpasswd', '.hidden', 'missing.txt', '%5C..%5Cindex.html'])
			assert.equal((await request(base + name)).status, 404, name);
	} finally {
		child.kill();
	}
});
