// Watching a recording in the page, and the calm presentation there, in
// Debian's Chromium against the native program: the viewer's controls
// (pause, the position to an exact frame, a seek back, the speed, taking
// over), their layout, names and touch on a phone and a tablet; the Calm
// setting, the note on flashing, reduced motion, and the game's own
// pictures and digests beside the calm ones. Every wait is on something the
// page produced: its frame counter, the viewer's state, its end.
//   node watch_test.mjs WEB_DIR NATIVE_BRAXOMEL GOLDEN_DIR
import assert from 'node:assert/strict';
import {readFileSync, writeFileSync} from 'node:fs';
import {basename, join, resolve} from 'node:path';
import {test} from 'node:test';

import {runNative} from './support.mjs';
import {browserSuite, assertPngIsPicture, assertSameDigests, cutScript, keysOf, waitFor, waitForEnd,
	waitForFrame, waitFrames, waitFramesOrEnd} from './suite.mjs';

const suite = browserSuite(import.meta.url);
const {native, goldenDir, work, openPages, closePage} = suite;

// A new tab; touch: a touch screen, as a phone or a tablet; context: a
// browser context of its own; reducedMotion: the device asks for less motion.
async function openPage(query, {viewport = {width: 1000, height: 760}, touch = false, context = suite.browser,
	reducedMotion = false} = {}) {
	const page = await context.newPage();
	openPages.add(page);
	page.cdp = await page.createCDPSession();
	await page.setViewport({...viewport, isMobile: touch, hasTouch: touch});
	if (touch) await page.cdp.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 5});
	if (reducedMotion) await page.emulateMediaFeatures([{name: 'prefers-reduced-motion', value: 'reduce'}]);
	page.errors = [];
	page.on('pageerror', error => page.errors.push(error.message));
	await page.goto(suite.server.url + query);
	return page;
}

// A browser context of its own: its storage starts empty and goes with it.
async function withContext(body) {
	const context = await suite.browser.createBrowserContext();
	try {
		await body(context);
	} finally {
		await context.close();
	}
}

const viewer = page => page.evaluate(() => ({...braxomel.viewer}));

// The viewer's controls have drawn the state it reports.
const waitForControls = page => waitFor(page, () => braxomel.viewer && braxomel.viewer.on &&
	!document.getElementById('viewer').hidden);

// The viewer shows frame, at rest there (no seek under way).
const waitForShown = (page, frame) => waitFor(page, f => braxomel.viewer.frame === f && !braxomel.viewer.going, frame);

// The position slider moved to frame, as a pointer or a key leaves it.
const slideTo = (page, frame) => page.$eval('#viewer-position', (e, f) => {
	e.value = String(f);
	e.dispatchEvent(new Event('input', {bubbles: true}));
	e.dispatchEvent(new Event('change', {bubbles: true}));
}, frame);

// The picture in the page.
const picture = page => page.evaluate(() => {
	const p = braxomel.picture();
	return p && {pixels: Array.from(p.pixels), palette: Array.from(p.palette)};
});
// The game's own picture and the one the page shows.
const pictures = page => page.evaluate(() => {
	const plain = p => p && {pixels: Array.from(p.pixels), palette: Array.from(p.palette)};
	return {game: plain(braxomel.picture()), shown: plain(braxomel.shownPicture())};
});
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

// A script natively, headless: its digests and the pictures of frames.
async function nativeRun(script, frames = [], extra = []) {
	const name = basename(script);
	const digests = join(work, `${name}.digests`);
	const shots = frames.map(f => join(work, `${name}-${f}.png`));
	const args = ['--headless', '--no-config', '--script', resolve(work, script),
		'--frame-digests', digests, ...extra, ...frames.flatMap((f, i) => ['--shot', `${f}:${shots[i]}`])];
	const {status, stderr} = await runNative(native, args);
	assert.equal(status, 0, stderr);
	return {digests: readFileSync(digests, 'utf8'), shots};
}

// The canvas's light at each display refresh from now on, as window.light.
const watchCanvasLight = page => page.evaluate(() => {
	window.light = [];
	const canvas = document.getElementById('screen');
	const context = canvas.getContext('2d', {willReadFrequently: true});
	const look = () => {
		const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
		let sum = 0;
		for (let i = 0; i < data.length; i += 4) sum += data[i] + data[i + 1] + data[i + 2];
		window.light.push(sum);
		if (!window.stopLight) requestAnimationFrame(look);
	};
	look();
});

// ---- Watching -----------------------------------------------------------------

test('watching: pause, the slider to an exact frame, a seek back, a step, the speed, and the whole run\'s digests', async () => {
	const golden = join(goldenDir, 'size1.txt');
	const want = await nativeRun(golden, [2000, 700, 699]);
	const page = await openPage('?script=size1.txt&digests=1');
	await waitForControls(page);
	assert.equal(await page.evaluate(() => document.documentElement.classList.contains('watching')), true);
	assert.equal((await viewer(page)).end, 2945);

	await page.click('#viewer-play');
	await waitFor(page, () => braxomel.viewer.paused && document.getElementById('viewer-play').textContent === 'Play');
	const paused = await viewer(page);
	await waitFor(page, p => braxomel.polls >= p + 5, await page.evaluate(() => braxomel.polls));
	assert.equal((await viewer(page)).frame, paused.frame, 'a frame passed while paused');

	// On to a frame ahead, then back to one behind: a fresh program plays the
	// run again from its start, and the page never goes black meanwhile.
	await slideTo(page, 2000);
	await waitForShown(page, 2000);
	assertPngIsPicture(want.shots[0], await picture(page), 'the slider to frame 2000');
	await waitFor(page, () => document.getElementById('viewer-position').value === '2000');
	assert.equal(await page.$eval('#viewer-position', e => e.getAttribute('aria-valuetext')), '00:57 of 01:24');
	await watchCanvasLight(page);
	await slideTo(page, 700);
	await waitForShown(page, 700);
	await page.evaluate(() => { window.stopLight = true; });
	assert.ok((await page.evaluate(() => Math.min(...window.light))) > 0, 'the page went black during the seek back');
	assertPngIsPicture(want.shots[1], await picture(page), 'the slider back to frame 700');
	assert.equal((await viewer(page)).paused, true, 'the seek back did not stay paused');
	assert.equal(await page.evaluate(() => braxomel.runs), 1);

	// The viewer's own keys, typed: a frame back (another fresh program).
	await page.focus('#screen');
	await page.keyboard.press('Comma');
	await waitForShown(page, 699);
	assertPngIsPicture(want.shots[2], await picture(page), ', to frame 699');

	// The speed by the control and by the keys; each shows in the other.
	await page.select('#viewer-speed', '1/4');
	await waitFor(page, () => braxomel.viewer.speed === 0);
	await page.keyboard.press('Period');  // '.' while paused: one frame on
	await waitForShown(page, 700);
	await page.keyboard.type('>');
	await waitFor(page, () => braxomel.viewer.speed === 1 && document.getElementById('viewer-speed').value === '1/2');
	// At half the pace no more than half the frames pass (a slow machine only
	// makes fewer).
	await page.click('#viewer-play');
	await waitFor(page, () => !braxomel.viewer.paused);
	const start = await page.evaluate(() => ({time: performance.now(), frame: braxomel.viewer.frame}));
	await waitFor(page, t => performance.now() - t >= 2000, start.time);
	const end = await page.evaluate(() => ({time: performance.now(), frame: braxomel.viewer.frame}));
	const rate = (end.frame - start.frame) / ((end.time - start.time) / 1000);
	assert.ok(rate <= 35 / 2 * 1.15 + 1, `at 1/2 the page played ${rate.toFixed(1)} frames a second`);

	await page.select('#viewer-speed', 'max');
	await waitForEnd(page);
	assert.equal(await page.evaluate(() => braxomel.status), 0);
	assert.equal(await page.evaluate(() => document.getElementById('viewer').hidden), true);
	// The last program played the run from its start: its digests are whole.
	assertSameDigests(want.digests, await page.evaluate(() => braxomel.digests()), 'watched with seeks');
	await closePage(page);
});

test('a long seek back shows the picture it left, a slider moved meanwhile sends it on, to the exact frame', async () => {
	// Nothing typed after the size: the game plays itself out and waits.
	writeFileSync(join(work, 'long.txt'), 'clock 41000.5\nfps 35\n100 Enter\nend 30000\n');
	const want = await nativeRun('long.txt', [29500]);
	const page = await openPage('?script=long.txt');
	await waitForControls(page);
	await page.click('#viewer-play');
	await waitFor(page, () => braxomel.viewer.paused);
	await slideTo(page, 29990);
	await waitForShown(page, 29990);
	const left = await picture(page);
	await watchCanvasLight(page);
	await slideTo(page, 29000);
	// The fresh program on its way there shows the picture it left.
	await waitFor(page, () => braxomel.viewer.going === 29000);
	assert.ok(same(await picture(page), left), 'the seek does not show the picture it left');
	// The slider moved during the seek sends it on to its frame.
	await slideTo(page, 29500);
	await waitForShown(page, 29500);
	await page.evaluate(() => { window.stopLight = true; });
	assert.ok((await page.evaluate(() => Math.min(...window.light))) > 0, 'the page went black during the seek back');
	assertPngIsPicture(want.shots[0], await picture(page), 'the long seek back, sent on');
	await closePage(page);
});

test('take over after a seek back: the player\'s keys follow the script\'s, and the recording replays natively', async () => {
	const script = cutScript(suite, 'size3.txt', 1200);
	const page = await openPage(`?script=${script}&digests=1`);
	await waitForControls(page);
	await page.click('#viewer-play');
	await waitFor(page, () => braxomel.viewer.paused);
	await slideTo(page, 900);
	await waitForShown(page, 900);
	await slideTo(page, 500);
	await waitForShown(page, 500);
	await page.click('#viewer-take-over');
	await waitFor(page, () => !braxomel.viewer.on && document.getElementById('viewer').hidden);
	assert.equal(await page.evaluate(() => document.documentElement.classList.contains('watching')), false);
	// The game goes on from frame 500, the player's now: its keys play.
	await page.focus('#screen');
	for (const key of ['ArrowLeft', 'KeyX', 'ArrowRight']) {
		await page.keyboard.press(key);
		await waitFrames(page, 4);
	}
	// Esc ends the game; one that met its end meanwhile waits out its fade.
	while (!(await page.evaluate(() => braxomel.ended))) {
		await page.keyboard.press('Escape');
		await waitFramesOrEnd(page, 20);
	}
	assert.equal(await page.evaluate(() => braxomel.status), 0);
	const text = await page.evaluate(() => braxomel.recording());
	const keys = keysOf(text), scripted = keysOf(readFileSync(join(work, script), 'utf8'));
	const theirs = keys.filter(k => Number(k[0]) < 500);
	assert.deepEqual(theirs, scripted.filter(k => Number(k[0]) < 500), 'the script\'s keys before the take over');
	const mine = keys.slice(theirs.length).map(k => k[1]);
	assert.deepEqual(mine.slice(0, 4), ['Left', 'x', 'Right', 'Esc']);
	assert.ok(mine.slice(4).every(k => k === 'Esc'), `the player's keys: ${mine}`);
	assert.ok(keys.slice(theirs.length).every(k => Number(k[0]) >= 500), 'a key of the player\'s before the take over');
	writeFileSync(join(work, 'taken.txt'), text);
	assertSameDigests((await nativeRun('taken.txt')).digests, await page.evaluate(() => braxomel.digests()), 'taken over');
	// A game the player played is kept, as one played from the start.
	await waitFor(page, () => document.querySelectorAll('#recordings li').length >= 1);
	await closePage(page);
});

// ---- Touch, names, the keyboard ---------------------------------------------------

const kControls = ['viewer-play', 'viewer-position', 'viewer-speed', 'viewer-take-over'];

const controlsLayout = page => page.evaluate(ids => {
	const box = e => { const r = e.getBoundingClientRect(); return {x: r.left, y: r.top, w: r.width, h: r.height}; };
	return {picture: box(document.getElementById('screen')), width: innerWidth, height: innerHeight,
		controls: ids.map(id => ({name: id, visible: document.getElementById(id).offsetParent !== null, ...box(document.getElementById(id))})),
		dpad: getComputedStyle(document.getElementById('dpad')).display};
}, kControls);

test('on a phone and a tablet the controls sit under the picture, 48 px, named, reached by Tab, and work by touch', async () => {
	const devices = [['a phone upright', {width: 390, height: 844}], ['a phone on its side', {width: 844, height: 390}],
		['a tablet', {width: 1180, height: 820}]];
	for (const [what, viewport] of devices) {
		const page = await openPage('?script=size2.txt', {viewport, touch: true});
		await waitForControls(page);
		const g = await controlsLayout(page);
		assert.equal(g.dpad, 'none', `${what}: the touch keys show while watching`);
		const p = g.picture;
		assert.ok(p.w >= 0.5 * Math.min(g.width, 4 / 3 * g.height) - 1, `${what}: the picture is only ${p.w} wide`);
		for (const c of g.controls) {
			assert.ok(c.visible, `${what}: ${c.name} is not shown`);
			assert.ok(c.w >= 48 && c.h >= 48, `${what}: ${c.name} is ${c.w} x ${c.h}`);
			assert.ok(c.x >= 0 && c.y >= 0 && c.x + c.w <= g.width && c.y + c.h <= g.height, `${what}: ${c.name} is off the screen`);
			assert.ok(c.y >= p.y + p.h, `${what}: ${c.name} is not under the picture`);
		}
		// Their names, as a screen reader hears them.
		const named = [];
		for (const id of kControls) {
			const node = await page.accessibility.snapshot({root: await page.$(`#${id}`)});
			named.push([node.role, node.name]);
		}
		assert.deepEqual(named, [['button', 'Pause'], ['slider', 'Position'], ['combobox', 'Speed'], ['button', 'Take over']],
			what);
		// A tap pauses, another goes on.
		for (const want of [true, false]) {
			const at = await page.$eval('#viewer-play', e => { const r = e.getBoundingClientRect(); return {x: r.left + r.width / 2, y: r.top + r.height / 2}; });
			await page.touchscreen.tap(at.x, at.y);
			await waitFor(page, w => braxomel.viewer.paused === w, want);
		}
		await closePage(page);
	}
	// From the keyboard: Tab goes from the picture through them, then the bar.
	const page = await openPage('?script=size2.txt');
	await waitForControls(page);
	await page.focus('#screen');
	const order = [];
	for (let i = 0; i < 5; i++) {
		await page.keyboard.press('Tab');
		order.push(await page.evaluate(() => document.activeElement.id));
	}
	assert.deepEqual(order, [...kControls, 'fullscreen']);
	// A key on the slider moves it one frame, exactly; Esc gives the keys back.
	await page.click('#viewer-play');
	await waitFor(page, () => braxomel.viewer.paused);
	const {frame} = await viewer(page);
	await page.focus('#viewer-position');
	await page.keyboard.press('ArrowRight');
	await waitForShown(page, frame + 1);
	await page.keyboard.press('Escape');
	assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
	await closePage(page);
});

// ---- The calm presentation -------------------------------------------------------

// The Calm setting's check box, once the settings' panel is made.
const calmBox = async page => {
	await page.waitForSelector('#settings [name="calm"]');
	return page.$eval('#settings [name="calm"]', e => e.checked);
};
const switchCalm = async page => {
	await page.waitForSelector('#settings [name="calm"]');
	await page.click('#settings [name="calm"]');
};
const differs = async page => { const p = await pictures(page); return !same(p.game.palette, p.shown.palette) || !same(p.game.pixels, p.shown.pixels); };

test('the note on flashing: C chooses calm, another key or a tap not; the choice is kept and the note not shown again', async () => {
	const tapOn = selector => async page => {
		const at = await page.$eval(selector, e => { const r = e.getBoundingClientRect(); return {x: r.left + r.width / 2, y: r.top + r.height / 2}; });
		await page.touchscreen.tap(at.x, at.y);
	};
	const cases = [
		['C', page => page.keyboard.press('KeyC'), true, false],
		['Enter', page => page.keyboard.press('Enter'), false, false],
		['a tap on the note', tapOn('#start'), false, true],
		['a tap on its Calm button', tapOn('#calm-start'), true, true],
	];
	for (const [what, choose, calm, touch] of cases) {
		await withContext(async context => {
			const page = await openPage('?clock=46000', {context, touch, viewport: touch ? {width: 390, height: 844} : undefined});
			assert.equal(await page.$eval('#flash-note', e => e.hidden), false, what);
			assert.match(await page.$eval('#calm-offer', e => e.textContent), /Flashing and flickering light\. Press C for calm presentation\./);
			assert.equal(await calmBox(page), false, what);
			await choose(page);
			await waitForFrame(page, 30);
			assert.equal(await calmBox(page), calm, what);
			assert.equal(await differs(page), calm, `${what}: the picture shown`);
			assert.deepEqual(keysOf(await page.evaluate(() => braxomel.recording())), [], `${what}: the key reached the game`);
			await page.reload();
			assert.equal(await page.$eval('#flash-note', e => e.hidden), true, `${what}: the note came back`);
			assert.equal(await page.$eval('#start', e => e.hidden), false, `${what}: nothing waits for the start`);
			assert.equal(await calmBox(page), calm, `${what}: after a reload`);
			await closePage(page);
		});
	}
});

test('reduced motion turns calm on, which the note says; the setting survives a reload and switches a game at once', async () => {
	await withContext(async context => {
		const page = await openPage('?clock=47000', {context, reducedMotion: true});
		assert.equal(await calmBox(page), true);
		assert.match(await page.$eval('#calm-offer', e => e.textContent), /calm presentation is on.*reduced motion/);
		await page.keyboard.press('Enter');  // keeps the device's choice
		await waitForFrame(page, 30);
		assert.equal(await differs(page), true, 'the picture shown is not calm');
		await closePage(page);
	});
	await withContext(async context => {
		const page = await openPage('?clock=48000', {context});
		await switchCalm(page);
		await page.reload();
		assert.equal(await calmBox(page), true, 'after a reload');
		// The address wins for its visit, and the kept choice stays.
		await page.goto(suite.server.url + '?clock=48000&calm=0');
		assert.equal(await calmBox(page), false);
		await page.goto(suite.server.url + '?clock=48000');
		assert.equal(await calmBox(page), true);
		// Switched during a game, from the next frame on.
		await switchCalm(page);
		await page.click('#stage');
		await waitForFrame(page, 20);
		assert.equal(await differs(page), false, 'calm while off');
		await switchCalm(page);
		await waitFrames(page, 5);
		assert.equal(await differs(page), true, 'not calm once switched on');
		await switchCalm(page);
		await waitFrames(page, 5);
		assert.equal(await differs(page), false, 'still calm once switched off');
		await closePage(page);
	});
});

test('calm shows a flash gently, and the game\'s picture and digests stay the game\'s, paced or not', async () => {
	// F in play, ten frames before the end: the flash under way.
	const script = cutScript(suite, 'size3.txt', 570, ['560 f'], 555);
	const want = await nativeRun(script, [570], ['--fps', '700']);
	for (const query of [`?script=${script}&fps=700&digests=1`, `?script=${script}&fps=700&digests=1&fast=1`]) {
		for (const calm of [false, true]) {
			const page = await openPage(`${query}&calm=${calm ? 1 : 0}`);
			await waitForEnd(page);
			const what = `${query}, calm ${calm}`;
			assert.equal(await page.evaluate(() => braxomel.status), 0, what);
			assertSameDigests(want.digests, await page.evaluate(() => braxomel.digests()), what);
			const p = await pictures(page);
			assertPngIsPicture(want.shots[0], p.game, what);
			assert.equal(same(p.shown, p.game), !calm, `${what}: the picture shown`);
			await closePage(page);
		}
	}
});
