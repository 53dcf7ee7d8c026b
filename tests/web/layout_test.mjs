// The page as a player meets it on phones and tablets, in Debian's
// Chromium: at 320 x 568, 390 x 844 both ways and 820 x 1180, played by
// touch. Watch, a link and Play again bring the whole picture into view
// with the focus on it; no control is cut off, lies over the picture or
// lets its label out, and each is at least 44 x 44; the touch keys' Esc
// ends the game; a bad link or a missing script says why beside the
// picture, without scrolling. Every wait is on something the page produced.
//   node layout_test.mjs WEB_DIR NATIVE_BRAXOMEL GOLDEN_DIR
import assert from 'node:assert/strict';
import {join} from 'node:path';
import {test} from 'node:test';

import {closeOwnPage, openOwnPage} from './pages.mjs';
import {runNative} from './support.mjs';
import {browserSuite, keysOf, playShortGame, waitFor, waitForEnd, waitForFrame, waitFrames} from './suite.mjs';

const suite = browserSuite(import.meta.url);
const {native, goldenDir} = suite;

const kDevices = [[320, 568], [390, 844], [844, 390], [820, 1180]];

// A tab of its own browser context, on a touch screen of that size.
const openPage = (address, [width, height], touch = true) => openOwnPage(suite, address, {viewport: {width, height}, touch});
const closePage = page => closeOwnPage(suite, page);

const tap = async (page, selector) => {
	const at = await page.$eval(selector, e => { const r = e.getBoundingClientRect(); return {x: r.left + r.width / 2, y: r.top + r.height / 2}; });
	await page.touchscreen.tap(at.x, at.y);
};

// What is wrong with the page as shown: every control shown (a button, a
// field, a list, a check box, a disclosure) at least 44 x 44, its label
// within it, within the page's width and within whatever clips it, and,
// for the picture's part of the page, clear of the picture and (unless the
// page was scrolled away from it) on the screen with the whole picture.
const problems = (page, scrolled = false) => page.evaluate(scrolled => {
	const found = [];
	const rect = e => e.getBoundingClientRect();
	const name = e => e.id || e.name || e.getAttribute('aria-label') || e.dataset.action || e.textContent.trim().slice(0, 20);
	const inside = (r, o) => r.left >= o.left - 0.5 && r.top >= o.top - 0.5 && r.right <= o.right + 0.5 && r.bottom <= o.bottom + 0.5;
	const screen = {left: 0, top: 0, right: innerWidth, bottom: innerHeight};
	const picture = rect(document.getElementById('screen'));
	if (!scrolled && !inside(picture, screen)) found.push(`the picture is not whole on the screen: ${JSON.stringify(picture)}`);
	const app = document.getElementById('app');
	for (const e of document.querySelectorAll('button, input, select, summary')) {
		const r = rect(e);
		if (!e.getClientRects().length || getComputedStyle(e).visibility === 'hidden' || e.closest('[hidden]')) continue;
		const what = name(e);
		if (r.width < 44 || r.height < 44) found.push(`${what} is ${r.width} x ${r.height}`);
		if (e.tagName === 'BUTTON' && (e.scrollWidth > e.clientWidth + 1 || e.scrollHeight > e.clientHeight + 1))
			found.push(`${what}'s label leaves it: ${e.scrollWidth} x ${e.scrollHeight} in ${e.clientWidth} x ${e.clientHeight}`);
		if (r.left < -0.5 || r.right > innerWidth + 0.5) found.push(`${what} is cut off at the side`);
		// (The document and its body clip to the screen, checked below.)
		for (let a = e.parentElement; a && a !== document.body; a = a.parentElement) {
			const style = getComputedStyle(a);
			if ((style.overflowX !== 'visible' || style.overflowY !== 'visible') && !inside(r, rect(a)))
				found.push(`${what} is cut off by ${a.id || a.tagName}`);
		}
		if (app.contains(e)) {
			if (!scrolled && !inside(r, screen)) found.push(`${what} is off the screen: ${JSON.stringify(r)}`);
			const apart = r.left >= picture.right || r.right <= picture.left || r.top >= picture.bottom || r.bottom <= picture.top;
			if (!apart) found.push(`${what} lies over the picture`);
		}
	}
	return found;
}, scrolled);

// The picture is in view, whole, and has the keys.
async function assertPictureHasTheKeys(page, what) {
	await waitFor(page, () => document.activeElement && document.activeElement.id === 'screen');
	const {r, height} = await page.evaluate(() => ({r: document.getElementById('screen').getBoundingClientRect().toJSON(),
		height: innerHeight}));
	assert.ok(r.top >= 0 && r.bottom <= height + 0.5 && r.height > 100, `${what}: the picture is at ${r.top} to ${r.bottom} of ${height}`);
}

test('played by touch: every control whole, apart from the picture, 44 px and more; Esc ends the game; Play again and Watch show the picture', async () => {
	for (const device of kDevices) {
		const what = device.join(' x ');
		const page = await openPage(suite.server.url + '?clock=41000', device);
		assert.deepEqual(await problems(page), [], `${what}: the start`);
		await tap(page, '#start');
		await waitForFrame(page, 105);
		await waitFor(page, () => document.documentElement.classList.contains('with-keys'));
		assert.deepEqual(await problems(page), [], `${what}: the size selection`);
		// Enter starts the game in the size selected; Esc ends it (GAME
		// OVER's screen, had it come, too).
		await tap(page, '[data-control="enter"]');
		await waitFrames(page, 10);
		assert.deepEqual(await problems(page), [], `${what}: playing`);
		while (!(await page.evaluate(() => braxomel.ended))) {
			await tap(page, '#esc');
			await waitFor(page, f => braxomel.frame >= f || braxomel.ended, (await page.evaluate(() => braxomel.frame)) + 10);
		}
		assert.equal(await page.evaluate(() => braxomel.status), 0, what);
		assert.deepEqual(keysOf(await page.evaluate(() => braxomel.recording())).map(k => k[1]).slice(-1), ['Esc'], what);
		assert.deepEqual(await problems(page), [], `${what}: the game has ended`);
		assert.match(await page.$eval('#state', e => e.textContent), /^The game has ended/);

		// Play again, the page scrolled to bring the bar to the top of the
		// screen (the picture above it, out of view).
		await page.evaluate(() => window.scrollTo(0, document.getElementById('bar').getBoundingClientRect().top + scrollY - 8));
		assert.ok(await page.evaluate(() => scrollY) > 0, `${what}: the page did not scroll`);
		await tap(page, '#again');
		await waitFor(page, () => braxomel.runs === 2 && braxomel.frame > 3);
		await assertPictureHasTheKeys(page, `${what}: Play again`);
		await waitForFrame(page, 105);
		await tap(page, '[data-control="enter"]');
		await waitFrames(page, 10);
		await tap(page, '#esc');
		await waitForEnd(page);
		// Watch, scrolled to the kept games.
		await waitFor(page, () => document.querySelectorAll('#recordings li').length === 2);
		await page.evaluate(() => document.querySelector('#recordings [data-action="watch"]').scrollIntoView({block: 'center'}));
		assert.deepEqual(await problems(page, true), [], `${what}: the kept games`);
		await tap(page, '#recordings [data-action="watch"]');
		await waitFor(page, () => braxomel.viewer && braxomel.viewer.on && !document.getElementById('viewer').hidden);
		await assertPictureHasTheKeys(page, `${what}: Watch`);
		assert.deepEqual(await problems(page), [], `${what}: watching`);
		await closePage(page);
	}
});

test('a link shows its picture whole; a bad link and a missing script say why beside the picture', async () => {
	const made = await runNative(native, ['--no-config', '--link-base', suite.server.url, '--link', join(goldenDir, 'size0.txt')]);
	const link = made.stdout.trim();
	const bad = '#r=abc!def';
	const said = (await runNative(native, ['--headless', '--no-config', '--script', bad])).stderr.trim().replace(/^braxomel: /, '');
	assert.match(said, /^bad link: /);
	for (const device of kDevices) {
		const what = device.join(' x ');
		const page = await openPage(link, device);
		await waitFor(page, () => braxomel.viewer && braxomel.viewer.on);
		await assertPictureHasTheKeys(page, `${what}: a link`);
		assert.deepEqual(await problems(page), [], `${what}: a link`);
		await closePage(page);
		for (const [address, why] of [[suite.server.url + bad, said],
			[suite.server.url + '?script=nothere.txt', 'cannot read nothere.txt: 404 Not Found']]) {
			const failed = await openPage(address, device);
			await waitForEnd(failed);
			const state = await failed.$eval('#state', e => {
				const r = e.getBoundingClientRect();
				return {text: e.textContent, seen: r.top >= 0 && r.bottom <= innerHeight && r.width > 0};
			});
			assert.equal(state.text, `${why} (exit status 2)`, `${what}: ${address}`);
			assert.ok(state.seen, `${what}: ${address}: the reason is not in view`);
			assert.deepEqual(await problems(failed), [], `${what}: ${address}`);
			await closePage(failed);
		}
	}
});

test('on a desktop, Watch from the kept games at the bottom of the page shows the picture', async () => {
	const page = await openPage(suite.server.url + '?clock=42000', [1280, 800], false);
	await page.click('#stage');
	await playShortGame(page);
	await waitFor(page, () => document.querySelectorAll('#recordings li').length === 1);
	await page.evaluate(() => document.getElementById('keys').scrollIntoView());
	assert.ok(await page.evaluate(() => scrollY) > 0, 'the page did not scroll');
	await page.click('#recordings [data-action="watch"]');
	await waitFor(page, () => braxomel.viewer && braxomel.viewer.on);
	await assertPictureHasTheKeys(page, 'Watch');
	assert.equal(await page.evaluate(() => scrollY), 0);
	await closePage(page);
});
