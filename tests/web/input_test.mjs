// The page's input is the window's, in Debian's Chromium: the presses of
// tests/key_presses.txt, with its bindings made in the keys panel, give the
// keys the window gives for them (key_presses_test.cpp feeds the same
// presses to the window's translation); a held touch direction and a
// stubbed pad's repeat at the settings the page's panel sets as the pad
// mapper repeats them (tests/pad_repeats.txt, gamepad_test.cpp). Every
// wait is on something the page produced.
//   node input_test.mjs WEB_DIR NATIVE_BRAXOMEL GOLDEN_DIR
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import {dirname, join} from 'node:path';
import {test} from 'node:test';
import {fileURLToPath} from 'node:url';

import {closeOwnPage, openOwnPage} from './pages.mjs';
import {browserSuite, keysOf, waitFor, waitForFrame, waitFrames} from './suite.mjs';

const suite = browserSuite(import.meta.url);
const tests = join(dirname(fileURLToPath(import.meta.url)), '..');

// The tables the native tests read too.
const table = name => readFileSync(join(tests, name), 'utf8').split('\n').filter(l => l && !l.startsWith('#'));
const kBindings = table('key_presses.txt').filter(l => l.startsWith('key_')).map(l => l.split('=').map(s => s.trim()));
const kPresses = table('key_presses.txt').filter(l => !l.startsWith('key_')).map(l => {
	const f = l.split('|').map(s => s.trim());
	return {what: f[0], key: f[4], code: f[5], base: f[6], mods: f[7] ? f[7].split('+') : [], gives: f[8] ? f[8].split(' ') : []};
});
const kRepeats = table('pad_repeats.txt').map(l => {
	const [settings, frames] = l.split('|');
	const [fps, delay, rate] = settings.trim().split(/\s+/).map(Number);
	return {fps, delay, rate, frames: frames.trim().split(/\s+/).map(Number)};
});

// A tab of its own browser context, its keyboard layout as the test sets
// it (window.testLayout: a key's code to the character it types by
// itself) and one pad of the standard layout (window.setPad).
function openPage(query, {touch = false, viewport} = {}) {
	return openOwnPage(suite, suite.server.url + query, {touch, viewport, before: () => {
		window.testLayout = new Map();
		if (navigator.keyboard) navigator.keyboard.getLayoutMap = () => Promise.resolve(window.testLayout);
		window.stubPad = null;
		window.setPad = buttons => {
			window.stubPad = {index: 0, id: 'stub pad', connected: true, mapping: 'standard', timestamp: performance.now(),
				buttons: Array.from({length: 17}, (_, i) => ({pressed: buttons.includes(i), value: buttons.includes(i) ? 1 : 0})),
				axes: [0, 0, 0, 0]};
		};
		navigator.getGamepads = () => [window.stubPad, null, null, null];
	}});
}
const closePage = page => closeOwnPage(suite, page);

// A field of a panel set as a player leaves it.
const setField = (page, selector, value) => page.$eval(selector, (e, v) => {
	e.value = v;
	e.dispatchEvent(new Event('change'));
}, value);

const recorded = async page => keysOf(await page.evaluate(() => braxomel.recording()));

test('key presses, J bound in the keys panel, Shift and AltGr among them, give the window\'s keys', async () => {
	const page = await openPage('?clock=43000');
	await page.click('#bindings summary');
	await waitFor(page, () => document.querySelectorAll('#bindings input').length === 15);
	for (const [setting, names] of kBindings) {
		await setField(page, `#bindings [name="${setting}"]`, names);
		assert.equal(await page.$eval(`#bindings [name="${setting}"]`, e => e.getAttribute('aria-invalid')), 'false', setting);
	}
	await page.click('#stage');
	await waitForFrame(page, 105);
	// J typed on the keyboard, as the browser has it.
	await page.focus('#screen');
	await page.keyboard.press('KeyJ');
	await waitFrames(page, 2);
	const want = ['Left'];
	for (const press of kPresses) {
		await page.evaluate(p => {
			testLayout.clear();
			if (p.base) testLayout.set(p.code, p.base);
			const has = m => p.mods.includes(m);
			document.getElementById('screen').dispatchEvent(new KeyboardEvent('keydown', {key: p.key, code: p.code,
				shiftKey: has('shift'), ctrlKey: has('ctrl'), altKey: has('alt'), metaKey: has('meta'), repeat: has('repeat'),
				modifierAltGraph: has('altgraph'), bubbles: true, cancelable: true}));
		}, press);
		await waitFrames(page, 2);
		want.push(...press.gives);
		assert.deepEqual((await recorded(page)).map(k => k[1]), want, press.what);
	}
	await closePage(page);
});

// Holds a direction from frame 110 for as long as the table's repeats
// take, then lets it go: the frames of its keys, from its press.
async function holdRepeats(page, hold, release, repeat) {
	await waitForFrame(page, 110);
	await hold();
	await waitFor(page, () => braxomel.recording().includes(' Right\n'));
	const pressed = Number((await recorded(page))[0][0]);
	await waitForFrame(page, pressed + repeat.frames[repeat.frames.length - 1] + 1);
	await release();
	await waitFrames(page, 3);
	return (await recorded(page)).map(k => Number(k[0]) - pressed)
		.filter(f => f <= repeat.frames[repeat.frames.length - 1]);
}

async function setRepeat(page, repeat) {
	await page.waitForSelector('#settings [name="repeat_rate"]');
	await setField(page, '#settings [name="repeat_delay_ms"]', String(repeat.delay));
	await setField(page, '#settings [name="repeat_rate"]', String(repeat.rate));
}

test('a held touch direction and a stubbed pad repeat at the delay and rate set in the page\'s settings, as the pad mapper does', async () => {
	for (const repeat of kRepeats) {
		const what = `${repeat.delay} ms, ${repeat.rate} a second`;
		const touch = await openPage(`?clock=44000&fps=${repeat.fps}`, {touch: true, viewport: {width: 390, height: 844}});
		await setRepeat(touch, repeat);
		const at = await touch.$eval('#start', e => { const r = e.getBoundingClientRect(); return {x: r.left + r.width / 2, y: r.top + r.height / 2}; });
		await touch.touchscreen.tap(at.x, at.y);
		const dpad = await touch.$eval('#dpad', e => { const r = e.getBoundingClientRect(); return {x: r.left + r.width * 0.88, y: r.top + r.height / 2}; });
		const point = {x: dpad.x, y: dpad.y, id: 0, radiusX: 4, radiusY: 4, force: 1};
		const frames = await holdRepeats(touch, () => touch.cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [point]}),
			() => touch.cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []}), repeat);
		assert.deepEqual(frames, [0, ...repeat.frames], `the touch d-pad at ${what}`);
		await closePage(touch);

		const pad = await openPage(`?clock=44000&fps=${repeat.fps}`);
		await setRepeat(pad, repeat);
		await pad.click('#stage');
		const padFrames = await holdRepeats(pad, () => pad.evaluate(() => setPad([15])), () => pad.evaluate(() => setPad([])), repeat);
		assert.deepEqual(padFrames, [0, ...repeat.frames], `a pad's d-pad at ${what}`);
		await closePage(pad);
	}
});
