// The page in each engine a phone's browser may be (Chromium, Firefox,
// WebKit), against the native program, through engines.mjs alone: the
// golden games frame by frame, a screenshot of the picture, a link, a seek
// back, the keys panel, the games kept in IndexedDB, the worker's offline
// reload, and touch where the engine's driver gives it. Every wait is on
// something the page produced.
//   node engine_test.mjs WEB_DIR NATIVE_BRAXOMEL GOLDEN_DIR chromium|firefox|webkit
import assert from 'node:assert/strict';
import {readFileSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {test} from 'node:test';

import {click, kCannot, tap, waitFor as waitIn} from './engines.mjs';
import {decodePng, pictureDigest, runNative, serve, widenPalette} from './support.mjs';
import {assertSameDigests, browserSuite, cutScript, keysOf, kLong} from './suite.mjs';

const suite = browserSuite(import.meta.url, {anyEngine: true});
const {webDir, native, goldenDir, work, engine, closePage} = suite;
const cannot = kCannot[engine];

const waitFor = (tab, fn, arg) => waitIn(tab, fn, arg, {timeout: kLong});
const frameNow = tab => tab.evaluate(() => braxomel.frame);
const waitFrames = async (tab, n) => waitFor(tab, f => braxomel.frame >= f || braxomel.ended, (await frameNow(tab)) + n);
const waitForEnd = tab => waitFor(tab, () => braxomel.ended);
const recorded = async tab => keysOf(await tab.evaluate(() => braxomel.recording())).map(k => k[1]);
const run = tab => tab.evaluate(() => ({status: braxomel.status, frame: braxomel.frame, messages: braxomel.messages}));

// The native program's digests of a script (a file, or a link), by line.
async function nativeDigests(script, name) {
	const file = join(work, `${name}.digests`);
	const {status, stderr} = await runNative(native, ['--headless', '--no-config', '--script', script, '--frame-digests', file]);
	assert.equal(status, 0, stderr);
	return readFileSync(file, 'utf8');
}

// The digest of the picture the page holds.
const shownDigest = async tab => {
	const p = await tab.evaluate(() => {
		const p = braxomel.picture();
		return {pixels: Array.from(p.pixels), palette: Array.from(p.palette)};
	});
	return pictureDigest(p.pixels, p.palette);
};

test('the golden games show the native picture at every frame', async () => {
	for (const name of ['size0.txt', 'size1.txt', 'size2.txt', 'size3.txt', 'size4.txt', 'size5.txt']) {
		const want = await nativeDigests(join(goldenDir, name), name);
		const tab = await suite.open(`?script=${name}&fast=1&digests=1`);
		await waitForEnd(tab);
		assert.equal((await run(tab)).status, 0, name);
		assertSameDigests(want, await tab.evaluate(() => braxomel.digests()), `${name} in ${engine}`);
		await closePage(tab);
	}
});

test('a screenshot shows the native picture, each of its pixels a block of one colour', async () => {
	const script = cutScript(suite, 'size4.txt', 1200);
	const want = (await nativeDigests(join(work, script), 'shown')).trim().split('\n').pop();
	const tab = await suite.open(`?script=${script}&fast=1`);
	await waitForEnd(tab);
	const shown = await tab.evaluate(() => {
		const p = braxomel.shownPicture(), r = document.getElementById('screen').getBoundingClientRect();
		return {pixels: Array.from(p.pixels), palette: Array.from(p.palette), box: {x: r.left, y: r.top, w: r.width, h: r.height}};
	});
	assert.equal(`1200 ${pictureDigest(shown.pixels, shown.palette)}`, want, 'the picture shown');
	const screen = decodePng(await tab.screenshot()), colours = widenPalette(shown.palette), {box} = shown;
	const wrong = [];
	for (let y = 0; y < 200; y++) {
		for (let x = 0; x < 320; x++) {
			// The middle of the game's pixel on the screen.
			const at = (Math.floor(box.y + (y + 0.5) * box.h / 200) * screen.width + Math.floor(box.x + (x + 0.5) * box.w / 320)) * screen.channels;
			const index = shown.pixels[y * 320 + x] * 3;
			if ([0, 1, 2].some(c => screen.pixels[at + c] !== colours[index + c])) wrong.push([x, y]);
		}
	}
	assert.equal(wrong.length, 0, `${wrong.length} of the game's pixels show another colour, the first at ${wrong[0]}`);
	await closePage(tab);
});

test('a link the program made plays to the native digests', async () => {
	const made = await runNative(native, ['--no-config', '--link-base', suite.server.url, '--link', join(goldenDir, 'size1.txt')]);
	assert.equal(made.status, 0, made.stderr);
	const link = made.stdout.trim();
	const tab = await suite.open(link.replace('#', '?fast=1&digests=1#'));
	await waitForEnd(tab);
	const got = await run(tab);
	assert.equal(got.status, 0, JSON.stringify(got.messages));
	assert.equal(await tab.evaluate(() => braxomel.digests()), await nativeDigests(join(goldenDir, 'size1.txt'), 'link'));
	await closePage(tab);
});

test('watching: a seek on and a seek back, each to the exact frame', async () => {
	const want = (await nativeDigests(join(goldenDir, 'size1.txt'), 'watched')).trim().split('\n');
	const tab = await suite.open('?script=size1.txt');
	await waitFor(tab, () => braxomel.viewer && braxomel.viewer.on && !document.getElementById('viewer').hidden);
	await click(tab, '#viewer-play');
	await waitFor(tab, () => braxomel.viewer.paused);
	for (const frame of [2000, 700]) {
		await tab.evaluate(f => {
			const e = document.getElementById('viewer-position');
			e.value = String(f);
			e.dispatchEvent(new Event('input', {bubbles: true}));
			e.dispatchEvent(new Event('change', {bubbles: true}));
		}, frame);
		await waitFor(tab, f => braxomel.viewer.frame === f && !braxomel.viewer.going, frame);
		assert.equal(`${frame} ${await shownDigest(tab)}`, want[frame - 1], `the picture at frame ${frame}`);
	}
	assert.equal(await tab.evaluate(() => braxomel.runs), 1);
	await closePage(tab);
});

test('the keys panel: J bound to left is kept across a reload and played as Left', async () => {
	const tab = await suite.open('?clock=43000');
	await click(tab, '#bindings summary');
	await waitFor(tab, () => document.querySelectorAll('#bindings input').length === 15);
	// The field filled as a player would: clicked, typed, and Tab on.
	await click(tab, '#bindings [name="key_left"]');
	await tab.press(['Shift', 'KeyJ'], 'Tab');
	await waitFor(tab, () => localStorage.getItem('braxomel.keys') !== null);
	assert.deepEqual(await tab.evaluate(() => JSON.parse(localStorage.getItem('braxomel.keys'))), {left: 'J'});
	await tab.reload();
	await click(tab, '#bindings summary');
	await waitFor(tab, () => document.querySelectorAll('#bindings input').length === 15);
	assert.equal(await tab.evaluate(() => document.querySelector('[name="key_left"]').value), 'J');
	await click(tab, '#stage');
	await waitFor(tab, () => braxomel.frame >= 105);  // the size selection
	for (const key of ['KeyJ', 'Enter']) {
		await tab.press(key);
		await waitFrames(tab, 5);
	}
	await tab.press('Escape');
	await waitForEnd(tab);
	assert.deepEqual(await recorded(tab), ['Left', 'Enter', 'Esc']);
	await closePage(tab);
});

// A server of the page's own: its origin's storage and worker are the test's alone.
async function ownServer(body) {
	const own = await serve([webDir]);
	try {
		await body(own);
	} finally {
		await own.close();
	}
}

test('a game played is kept in IndexedDB across a reload, watched to the native pictures and deleted', async () => {
	await ownServer(async own => {
		const tab = await suite.open(`${own.url}?clock=45000&digests=1`);
		await click(tab, '#stage');
		await waitFor(tab, () => braxomel.frame >= 105);
		await tab.press('Enter');
		await waitFrames(tab, 30);
		await tab.press('Escape');
		await waitForEnd(tab);
		const played = await tab.evaluate(() => braxomel.recording());
		await waitFor(tab, () => document.querySelectorAll('#recordings li').length === 1);
		await tab.reload();
		await waitFor(tab, () => braxomel.listed > 0 && document.querySelectorAll('#recordings li').length === 1);
		await click(tab, '#recordings [data-action="watch"]');
		await waitForEnd(tab);
		writeFileSync(join(work, 'kept.txt'), played);
		assert.equal(await tab.evaluate(() => braxomel.digests()), await nativeDigests(join(work, 'kept.txt'), 'kept'));
		await click(tab, '#recordings [data-action="delete"]');
		await waitFor(tab, () => document.querySelectorAll('#recordings li').length === 0);
		await tab.reload();
		await waitFor(tab, () => braxomel.listed > 0);
		assert.equal(await tab.evaluate(() => document.querySelectorAll('#recordings li').length), 0);
		await closePage(tab);
	});
});

test('after one visit the worker keeps the page: with its server gone, a reload plays', async () => {
	let tab;
	await ownServer(async own => {
		tab = await suite.open(own.url);
		await waitFor(tab, () => navigator.serviceWorker && navigator.serviceWorker.controller !== null);
		await waitFor(tab, () => caches.keys().then(k => k.length === 1));
	});
	await tab.reload();
	await click(tab, '#stage');
	await waitFor(tab, () => braxomel.frame >= 10);
	assert.equal(await tab.evaluate(() => braxomel.ended), false);
	await closePage(tab);
});

// A thumb on the d-pad: directions by where on it the finger is.
const kDpad = {Left: [0.12, 0.5], Right: [0.88, 0.5]};

test('touches on a phone: the note, the d-pad and the buttons play, and it replays natively', {skip: cannot.touch}, async () => {
	const tab = await suite.open('?clock=41000&digests=1', {viewport: {width: 390, height: 844}, touch: true});
	await tap(tab, '#start');
	await waitFor(tab, () => braxomel.frame >= 105);
	assert.equal(await tab.evaluate(() => getComputedStyle(document.getElementById('dpad')).display !== 'none'), true,
		'no touch keys on a touch screen');
	for (const direction of ['Right', 'Left']) {
		await tap(tab, '#dpad', ...kDpad[direction]);
		await waitFrames(tab, 3);
	}
	await tap(tab, '[aria-label="Enter"]');
	await waitFrames(tab, 10);
	await tap(tab, '[aria-label="X"]');
	await waitFrames(tab, 3);
	await tab.evaluate(() => { braxomel.stop(); });
	await waitForEnd(tab);
	const text = await tab.evaluate(() => braxomel.recording());
	assert.deepEqual(keysOf(text).map(k => k[1]).slice(0, 4), ['Right', 'Left', 'Enter', 'x']);
	writeFileSync(join(work, 'touched.txt'), text);
	assert.equal(await tab.evaluate(() => braxomel.digests()), await nativeDigests(join(work, 'touched.txt'), 'touched'));
	await closePage(tab);
});
