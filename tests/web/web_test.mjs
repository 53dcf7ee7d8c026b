// The browser edition in Debian's Chromium, against the native program: the
// page's files, the golden games frame by frame, a paced run to a script's
// end, the keyboard as the window maps it, F12's picture, the pause,
// fullscreen and the picture's shape, and the runs that cannot start.
// Every wait is on something the page produced: its frame counter, its
// looks at the keyboard, its end, a downloaded file.
//   node web_test.mjs WEB_DIR NATIVE_BRAXOMEL GOLDEN_DIR
import assert from 'node:assert/strict';
import {readdirSync, readFileSync, statSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {test} from 'node:test';

import {decodeIndexedPng, downloadsTo, pictureDigest, runNative, widenPalette} from './support.mjs';
import {browserSuite, assertPngIsPicture, assertSameDigests, cutScript, kLong, waitFor, waitForEnd,
	waitForFrame} from './suite.mjs';

const suite = browserSuite(import.meta.url);
const {webDir, native, goldenDir, work, openPages, closePage} = suite;
const kGolden = ['size0.txt', 'size1.txt', 'size2.txt', 'size3.txt', 'size4.txt', 'size5.txt'];

// A new tab on the page; its uncaught errors fail the test that opened it.
async function openPage(query, viewport = {width: 1000, height: 760}) {
	const page = await suite.browser.newPage();
	openPages.add(page);
	await page.setViewport(viewport);
	page.errors = [];
	page.on('pageerror', error => page.errors.push(error.message));
	page.requests = [];
	page.on('request', request => page.requests.push(request.url()));
	await page.goto(suite.server.url + query);
	return page;
}

const state = page => page.evaluate(() => ({frame: braxomel.frame, polls: braxomel.polls, ended: braxomel.ended,
	status: braxomel.status, messages: braxomel.messages, title: document.title}));

async function picture(page) {
	const got = await page.evaluate(() => {
		const p = braxomel.picture();
		return p && {pixels: Array.from(p.pixels), palette: Array.from(p.palette)};
	});
	return got && {pixels: Uint8Array.from(got.pixels), palette: Uint8Array.from(got.palette)};
}

// A file the browser has finished downloading into dir, by its name's pattern.
async function downloaded(dir, pattern) {
	for (let waited = 0; waited < kLong; waited += 50) {
		const name = readdirSync(dir).find(n => pattern.test(n));
		if (name) return join(dir, name);
		await new Promise(resolve => setTimeout(resolve, 50));
	}
	throw new Error(`no download matching ${pattern} in ${dir}`);
}

// The keys of a script's or a recording's key lines, and its end.
function scriptKeys(text) {
	const lines = text.trim().split('\n');
	const keys = lines.filter(l => /^\d+ /.test(l)).map(l => l.split(' '));
	const end = lines.find(l => l.startsWith('end '));
	return {frames: keys.map(k => Number(k[0])), names: keys.map(k => k[1]), end: end && Number(end.slice(4))};
}

// What `make web` leaves in the page's folder: what a browser loads, and
// each text file compressed beside it.
const kPageFiles = ['braxomel.js', 'braxomel.wasm', 'icon-192.png', 'icon-512.png', 'index.html',
	'manifest.webmanifest', 'sw.js'];
const kCompressed = ['braxomel.js', 'braxomel.wasm', 'index.html', 'manifest.webmanifest', 'sw.js'];
const kMuxer = 'mediabunny.js';  // in the folder, fetched only for a clip

// A first visit, as a browser that takes Brotli is served it: each file
// compressed where it has a compressed copy.
test('a first visit is its files within 250 kB, and loads nothing from elsewhere', async () => {
	const want = [...kPageFiles, kMuxer, ...[...kCompressed, kMuxer].flatMap(name => [`${name}.br`, `${name}.gz`])].sort();
	assert.deepEqual(readdirSync(webDir).sort(), want);
	const sent = kPageFiles.reduce((sum, name) =>
		sum + statSync(join(webDir, kCompressed.includes(name) ? `${name}.br` : name)).size, 0);
	assert.ok(sent <= 250000, `a first visit is sent ${sent} bytes`);
	const html = readFileSync(join(webDir, 'index.html'), 'utf8');
	const version = /braxomel\.js\?v=([0-9a-f]{16})"/.exec(html)?.[1];
	assert.ok(version, 'index.html names no version');
	for (const [, ref] of html.matchAll(/\b(?:src|href)\s*=\s*["']([^"']*)["']/g))
		assert.match(ref, new RegExp(`^(data:|[\\w.-]+(\\?v=${version})?$)`), `index.html refers to ${ref}`);
	assert.doesNotMatch(html, /url\(|@import|@font-face|\/\//, 'index.html loads something in its style or text');

	const page = await openPage('?clock=30000');
	await page.click('#stage');
	await waitForFrame(page, 5);
	const own = page.requests.filter(url => url.startsWith(suite.server.url)).map(url => url.slice(suite.server.url.length));
	for (const name of ['braxomel.js', 'braxomel.wasm'])
		assert.ok(own.includes(`${name}?v=${version}`), `${name} by its version: ${own}`);
	const allowed = new Set(['?clock=30000', 'sw.js', ...kPageFiles.map(name => `${name}?v=${version}`)]);
	assert.deepEqual(own.filter(url => !allowed.has(url)), []);
	assert.deepEqual(page.requests.filter(url => !url.startsWith(suite.server.url) && !url.startsWith('data:')), []);
	await closePage(page);
});

test('the golden games show the native picture at every frame, and end the same way', async () => {
	for (const name of kGolden) {
		const digests = join(work, `${name}.digests`);
		const reference = runNative(native, ['--headless', '--script', join(goldenDir, name), '--frame-digests', digests]);
		const page = await openPage(`?script=${name}&fast=1&digests=1`);
		await waitForEnd(page);
		const got = await page.evaluate(() => ({status: braxomel.status, frame: braxomel.frame, digests: braxomel.digests()}));
		const {status} = await reference;
		assert.equal(got.status, status, `${name}: exit status`);
		const want = readFileSync(digests, 'utf8');
		assertSameDigests(want, got.digests, name);
		const [lastFrame, lastDigest] = want.trim().split('\n').pop().split(' ');
		assert.equal(got.frame, Number(lastFrame), `${name}: the last frame`);
		const shown = await picture(page);
		assert.equal(pictureDigest(shown.pixels, shown.palette), lastDigest, `${name}: picture() at the end`);
		await closePage(page);
	}
});

test('a run stops at its script\'s end N, paced or not, with the native picture of frame N', async () => {
	const script = cutScript(suite, 'size3.txt', 600);
	const shot = join(work, 'cut-600.png');
	const args = ['--headless', '--script', join(work, script), '--clock', '5000.25', '--fps', '700', '--shot', `600:${shot}`];
	assert.equal((await runNative(native, args)).status, 0);
	for (const query of [`?script=${script}&clock=5000.25&fps=700`, `?script=${script}&clock=5000.25&fps=700&fast=1`]) {
		const page = await openPage(query);
		await waitForEnd(page);
		const {frame, status} = await state(page);
		assert.equal(frame, 600, query);
		assert.equal(status, 0, query);
		assertPngIsPicture(shot, await picture(page), query);
		const recording = await page.evaluate(() => braxomel.recording());
		assert.match(recording, /^clock 5000\.25\nfps 700\n/, query);
		assert.equal(scriptKeys(recording).end, 600, query);
		await closePage(page);
	}
});

// What puppeteer presses (modifiers first), and the key the recording holds
// for it; null: the game never sees it. Enter and Space would leave the
// size selection, and come last.
const kKeys = [
	[['ArrowUp'], 'Up'], [['ArrowDown'], 'Down'], [['ArrowLeft'], 'Left'], [['ArrowRight'], 'Right'],
	[['Home'], 'scan:71'], [['End'], 'scan:79'], [['PageUp'], 'scan:73'], [['PageDown'], 'scan:81'],
	[['Insert'], 'scan:82'], [['Delete'], 'scan:83'],
	...Array.from({length: 10}, (_, i) => [[`F${i + 1}`], `scan:${59 + i}`]),
	[['Escape'], 'Esc'], [['Backspace'], 'Backspace'],
	// A bound letter is its control's key in either case, as in the window.
	[['KeyA'], 'a'], [['Shift', 'KeyZ'], 'z'], [['Shift', 'KeyQ'], 'Q'], [['Digit7'], '7'], [['Shift', 'Digit3'], '#'], [['Slash'], '/'],
	[['Numpad7'], 'scan:71'],  // the keypad with Num Lock off is the navigation keys
	[['Control', 'KeyA'], null], [['Alt', 'KeyX'], null], [['Control', 'ArrowRight'], null],
	[['Shift'], null], [['CapsLock'], null], [['ContextMenu'], null], [['F13'], null],
];

test('typed keys reach the game as the window maps them, and "Save recording" keeps them', async () => {
	const page = await openPage('?clock=30000');
	const downloads = suite.folder('keys');
	await downloadsTo(page, downloads);
	await page.click('#stage');
	await waitForFrame(page, 105);  // the title is done: the size selection takes a key a frame
	// After the page's own listener: whether it kept the browser's action.
	await page.evaluate(() => {
		window.seen = [];
		window.addEventListener('keydown', e => seen.push([e.key, e.defaultPrevented, e.ctrlKey || e.altKey || e.metaKey]));
	});
	const session = await page.createCDPSession();
	const expected = [];
	for (let at = 0; at < kKeys.length; at += 8) {
		const {frame} = await state(page);
		for (const [keys, name] of kKeys.slice(at, at + 8)) {
			for (const key of keys) await page.keyboard.down(key);
			for (const key of keys.slice().reverse()) await page.keyboard.up(key);
			if (name) expected.push(name);
		}
		await waitForFrame(page, frame + 12);
	}
	// A character no PC key gives, and a held key's repeat.
	await session.send('Input.dispatchKeyEvent', {type: 'keyDown', key: 'é', text: 'é', code: 'KeyE'});
	await session.send('Input.dispatchKeyEvent', {type: 'keyUp', key: 'é', code: 'KeyE'});
	for (const autoRepeat of [false, true])
		await session.send('Input.dispatchKeyEvent', {type: 'keyDown', key: 'b', text: 'b', code: 'KeyB', windowsVirtualKeyCode: 66, autoRepeat});
	await session.send('Input.dispatchKeyEvent', {type: 'keyUp', key: 'b', code: 'KeyB', windowsVirtualKeyCode: 66});
	expected.push('b', 'b');
	await waitForFrame(page, (await state(page)).frame + 4);

	// The browser keeps its shortcuts and the keys the game does not take
	// (Tab stays the page's: it moves the focus on); the keys the game takes
	// are the game's alone.
	const untaken = ['Shift', 'CapsLock', 'ContextMenu', 'F13', 'é'];
	const seen = await page.evaluate(() => window.seen);
	assert.ok(seen.length >= kKeys.length, `${seen.length} key presses seen`);
	for (const [key, prevented, modified] of seen)
		assert.equal(prevented, !modified && !untaken.includes(key), `the browser's own action for ${key}`);

	await page.click('#save-recording');
	const saved = await downloaded(downloads, /^braxomel-\d{8}-\d{6}\.txt$/);
	const text = readFileSync(saved, 'utf8');
	const {frames, names, end} = scriptKeys(text);
	assert.deepEqual(names, expected);
	assert.match(text, /^clock 30000\nfps 35\n/);
	assert.ok(frames.every((f, i) => f >= 105 && (i === 0 || f >= frames[i - 1])), 'frames out of order');
	assert.ok(end >= frames[frames.length - 1], `end ${end} comes before the last key`);
	// The download replays: to its end, where it stopped.
	const digests = join(work, 'keys.digests');
	assert.equal((await runNative(native, ['--headless', '--script', saved, '--frame-digests', digests])).status, 0);
	assert.equal(Number(readFileSync(digests, 'utf8').trim().split('\n').pop().split(' ')[0]), end);

	// The button has the keys now; Esc gives them back to the game (and is
	// not the game's). Enter starts the game in the selected size, Space
	// settles the piece, Esc ends it.
	await page.keyboard.press('Escape');
	assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
	await page.keyboard.press('Enter');
	await waitForFrame(page, (await state(page)).frame + 10);
	await page.keyboard.press('Space');
	await waitForFrame(page, (await state(page)).frame + 2);
	await page.keyboard.press('Escape');
	await waitForEnd(page);
	assert.equal((await state(page)).status, 0);
	const last = scriptKeys(await page.evaluate(() => braxomel.recording()));
	assert.deepEqual(last.names.slice(-3), ['Enter', 'Space', 'Esc']);
	assert.equal(last.end, (await state(page)).frame + 1, 'the end line of a game that ended itself');
	await closePage(page);
});

test('F12 downloads the picture as the indexed PNG of picture(), the native file byte for byte, after the end too, and large when set', async () => {
	const script = cutScript(suite, 'size1.txt', 450);
	const shot = join(work, 'f12-native.png');
	assert.equal((await runNative(native, ['--headless', '--no-config', '--script', join(work, script), '--shot', `450:${shot}`])).status, 0);
	const page = await openPage(`?script=${script}&fast=1`);
	const downloads = suite.folder('f12');
	await downloadsTo(page, downloads);
	await waitForEnd(page);
	const shown = await picture(page);
	await page.keyboard.press('F12');
	const saved = await downloaded(downloads, /^braxomel-\d{8}-\d{6}-1\.png$/);
	assertPngIsPicture(saved, shown, 'F12');
	// The program's own encoder made it, as natively.
	assert.ok(readFileSync(saved).equals(readFileSync(shot)), 'F12\'s file is not the native picture\'s, byte for byte');
	await page.keyboard.press('F12');
	assertPngIsPicture(await downloaded(downloads, /^braxomel-\d{8}-\d{6}-2\.png$/), shown, 'the second F12');
	await closePage(page);

	// The large setting: each pixel a block of 5 x 6, in square pixels.
	const large = await openPage(`?script=${cutScript(suite, 'size1.txt', 450)}&fast=1&screenshot_size=1600x1200`);
	const bigDownloads = suite.folder('f12-large');
	await downloadsTo(large, bigDownloads);
	await waitForEnd(large);
	await large.keyboard.press('F12');
	const png = decodeIndexedPng(readFileSync(await downloaded(bigDownloads, /^braxomel-\d{8}-\d{6}-1\.png$/)));
	assert.equal(png.width, 1600);
	assert.equal(png.height, 1200);
	assert.deepEqual(png.shape, {across: 1, down: 1, unit: 0});
	assert.ok(Buffer.from(png.palette).equals(Buffer.from(widenPalette(shown.palette))), 'the large picture\'s palette');
	const blownUp = Uint8Array.from({length: 1600 * 1200}, (_, i) => shown.pixels[Math.floor(i / 1600 / 6) * 320 + Math.floor(i % 1600 / 5)]);
	assert.ok(Buffer.from(png.pixels).equals(Buffer.from(blownUp)), 'the large picture is not the small one blown up 5 x 6');
	await closePage(large);
});

// The canvas's own pixels (the whole-factor blow-up, before the browser's
// last stretch): how many are white, and the brightest component of the rest.
const canvasLight = page => page.evaluate(() => {
	const canvas = document.getElementById('screen');
	const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
	let white = 0, brightest = 0;
	for (let i = 0; i < data.length; i += 4) {
		if (data[i] === 255 && data[i + 1] === 255 && data[i + 2] === 255) white++;
		else brightest = Math.max(brightest, data[i], data[i + 1], data[i + 2]);
	}
	return {white, brightest};
});

test('the Pause key, P and a hidden tab stop the frames, and they go on after', async () => {
	const page = await openPage('?clock=30000');
	const downloads = suite.folder('pause');
	await downloadsTo(page, downloads);
	await page.keyboard.press('KeyQ');  // the key that starts it is not typed
	await waitForFrame(page, 20);
	const setVisibility = visibility => page.evaluate(v => {
		Object.defineProperty(document, 'visibilityState', {value: v, configurable: true});
		document.dispatchEvent(new Event('visibilitychange'));
	}, visibility);
	const ways = [
		['the Pause key', () => page.keyboard.press('Pause'), () => page.keyboard.press('Pause')],
		['P', () => page.keyboard.press('KeyP'), () => page.keyboard.press('KeyP')],
		['a hidden tab', () => setVisibility('hidden'), () => setVisibility('visible')],
	];
	for (const [what, pause, resume] of ways) {
		await pause();
		await waitFor(page, () => document.title === 'BRAXOMEL (paused)');
		const paused = await state(page);
		await waitFor(page, p => window.braxomel.polls >= p + 10, paused.polls);
		assert.equal((await state(page)).frame, paused.frame, `${what}: a frame passed while paused`);
		// "PAUSED" in white over the picture darkened to 96 / 255.
		const light = await canvasLight(page);
		assert.ok(light.white > 0, `${what}: no "PAUSED" on the picture`);
		assert.ok(light.brightest <= 96, `${what}: the picture is not darkened (${light.brightest})`);
		if (what === 'the Pause key') {
			// The game's picture, without what the page draws over it.
			await page.keyboard.press('F12');
			assertPngIsPicture(await downloaded(downloads, /-1\.png$/), await picture(page), 'F12 while paused');
			// What it saved shows over the picture and in the title for a while, as in the window.
			await waitFor(page, () => document.title.startsWith('BRAXOMEL (paused) - saved braxomel-'));
			await waitFor(page, () => document.title === 'BRAXOMEL (paused)');
		}
		await resume();
		await waitForFrame(page, paused.frame + 5);
		assert.equal((await state(page)).title, 'BRAXOMEL', what);
		const after = await canvasLight(page);
		assert.equal(after.white, 0, `${what}: "PAUSED" stayed`);
		assert.ok(after.brightest > 96, `${what}: the picture stayed dark`);
	}
	assert.deepEqual(scriptKeys(await page.evaluate(() => braxomel.recording())).names, []);
	await closePage(page);
});

// The picture's place on the page, in CSS pixels, and the canvas's own size.
const geometry = page => page.evaluate(() => {
	const canvas = document.getElementById('screen'), stage = document.getElementById('stage');
	const box = canvas.getBoundingClientRect(), area = stage.getBoundingClientRect();
	return {w: box.width, h: box.height, left: box.left - area.left, top: box.top - area.top,
		stageW: area.width, stageH: area.height, width: canvas.width, height: canvas.height,
		fullscreen: document.fullscreenElement && document.fullscreenElement.id};
});

// The picture in its shape, as large as the stage holds it, centred, on a
// canvas of the smallest whole blow-up of 320 x 200 that reaches its size.
function assertFills(g, shapeH, what) {
	assert.ok(Math.abs(g.w * shapeH - g.h * 320) <= 320, `${what}: ${g.w} x ${g.h} is not 320:${shapeH}`);
	assert.ok(Math.abs(g.w - g.stageW) <= 1 || Math.abs(g.h - g.stageH) <= 1, `${what}: it does not fill the page`);
	assert.ok(Math.abs(2 * g.left + g.w - g.stageW) <= 1 && Math.abs(2 * g.top + g.h - g.stageH) <= 1, `${what}: off centre`);
	assert.ok(g.width % 320 === 0 && g.height % 200 === 0, `${what}: the canvas is ${g.width} x ${g.height}`);
	assert.ok(g.width >= g.w && g.height >= g.h && g.width - 320 < g.w && g.height - 200 < g.h,
		`${what}: ${g.width} x ${g.height} is not the smallest whole blow-up for ${g.w} x ${g.h}`);
}

test('the picture fills the page in its shape, blown up by whole factors, and goes fullscreen', async () => {
	for (const [query, shapeH, viewport] of [['?clock=1', 240, {width: 1000, height: 760}],
		['?clock=1', 240, {width: 700, height: 900}], ['?clock=1&square_pixels=1', 200, {width: 1000, height: 760}]]) {
		const page = await openPage(query, viewport);
		await page.click('#stage');
		await waitForFrame(page, 3);
		assertFills(await geometry(page), shapeH, `${query} in ${viewport.width} x ${viewport.height}`);
		await closePage(page);
	}
	const page = await openPage('?clock=1', {width: 1000, height: 760});
	await page.click('#stage');
	await waitForFrame(page, 3);
	const before = await geometry(page);
	await page.click('#fullscreen');
	await waitFor(page, () => document.fullscreenElement && document.fullscreenElement.id === 'stage');
	// The stage covers the whole window now, the bar below it gone.
	await waitFor(page, h => document.getElementById('screen').getBoundingClientRect().height !== h, before.h);
	const full = await geometry(page);
	assert.equal(full.stageH, 760);
	assertFills(full, 240, 'fullscreen');
	await page.keyboard.press('F11');
	await waitFor(page, () => !document.fullscreenElement);
	await waitFor(page, h => document.getElementById('screen').getBoundingClientRect().height === h, before.h);
	await page.keyboard.press('F11');
	await waitFor(page, () => document.fullscreenElement && document.fullscreenElement.id === 'stage');
	assert.equal((await state(page)).ended, false);
	await closePage(page);
});

test('a run that cannot start ends with a message and a usage status', async () => {
	writeFileSync(join(work, 'bad.txt'), 'clock 99999\n');
	const cases = [
		['?script=missing.txt', 'braxomel: cannot read missing.txt: 404 Not Found'],
		['?script=bad.txt', 'braxomel: bad.txt: line 1'],
		['?script=../bad.txt', 'braxomel: cannot read ../bad.txt: not the name of a file beside the page'],
		['?clock=noon', 'braxomel: bad value for --clock'],
		['?fps=0', 'braxomel: bad value for --fps'],
	];
	for (const [query, message] of cases) {
		const page = await openPage(query);
		if (!query.includes('script=')) await page.click('#stage');
		await waitForEnd(page);
		const {status, messages} = await state(page);
		assert.equal(status, 2, query);
		assert.ok(messages.some(m => m.startsWith(message)), `${query}: ${JSON.stringify(messages)}`);
		assert.ok((await page.$eval('#messages', e => e.textContent)).includes(message), `${query}: not shown`);
		await closePage(page);
	}
});

test('bench=1 measures the play frame in the page and reports it there', async () => {
	const page = await openPage('?bench=1&bench_frames=200');
	await waitFor(page, () => window.braxomel.bench || window.braxomel.messages.length > 1);
	const bench = await page.evaluate(() => braxomel.bench);
	assert.ok(bench, JSON.stringify((await state(page)).messages));
	assert.equal(bench.runs.length, 9);
	assert.ok(bench.frameMicros > 0);
	assert.match(await page.$eval('#state', e => e.textContent), /BM_PlayFrame32x32/);
	await closePage(page);
});
