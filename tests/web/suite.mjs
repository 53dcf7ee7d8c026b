// The frame every browser test file shares: its arguments (WEB_DIR
// NATIVE_BRAXOMEL GOLDEN_DIR [ENGINE]), a work folder gone after it, one
// server and one browser for all of its tests, and the tabs a test left
// open (one that failed half-way) closed after it. A suite that speaks
// Chromium's own protocol gets Chromium's puppeteer browser; one written for
// any engine (anyEngine) gets the ENGINE (engines.mjs, chromium unless
// named) and opens its tabs with suite.open.
import assert from 'node:assert/strict';
import {mkdirSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {basename, join, resolve} from 'node:path';
import {after, afterEach, before, test as nodeTest} from 'node:test';

import {kEngines, launchEngine} from './engines.mjs';
import {decodeIndexedPng, launchChromium, serve, tempDir, widenPalette} from './support.mjs';

// file: the test file's import.meta.url. The server serves the page, then
// the work folder (unless serveWork is false), then the golden games.
export function browserSuite(file, {serveWork = true, anyEngine = false} = {}) {
	const name = basename(new URL(file).pathname);
	const [webDir, native, goldenDir] = process.argv.slice(2, 5).map(path => path && resolve(path));
	const engine = process.argv[5] || 'chromium';
	if (!goldenDir || !kEngines.includes(engine) || (engine !== 'chromium' && !anyEngine)) {
		console.error(`usage: node ${name} WEB_DIR NATIVE_BRAXOMEL GOLDEN_DIR${anyEngine ? ` [${kEngines.join('|')}]` : ''}`);
		process.exit(2);
	}
	const suite = {webDir, native, goldenDir, engine, work: tempDir(name.replace(/\.mjs$/, '')), openPages: new Set(),
		server: null, browser: null};
	// A folder of the work's for one test (its downloads, a copy of the
	// page), gone with the rest.
	suite.folder = name => {
		const dir = join(suite.work, name);
		mkdirSync(dir);
		return dir;
	};
	// Closes a tab a test opened: its uncaught errors fail the test.
	suite.closePage = async page => {
		const errors = page.errors;
		suite.openPages.delete(page);
		await page.close();
		assert.deepEqual(errors, [], 'the page had uncaught errors');
	};
	// A tab of the engine's on the address (a query is the suite's server's),
	// closed after the test if the test did not; its uncaught errors fail
	// the test that closes it.
	suite.open = async (address, options) => {
		const tab = await suite.browser.newTab(options);
		suite.openPages.add(tab);
		await tab.goto(/^\w+:/.test(address) ? address : suite.server.url + address);
		return tab;
	};
	before(async () => {
		suite.server = await serve(serveWork ? [webDir, suite.work, goldenDir] : [webDir, goldenDir]);
		suite.browser = anyEngine ? await launchEngine(engine, {timeout: kLong}) : await launchChromium();
	});
	afterEach(async () => {
		// (A test's own browser context may have taken its tabs with it.)
		for (const page of suite.openPages) await page.close().catch(() => {});
		suite.openPages.clear();
	});
	after(async () => {
		await suite.browser?.close();
		await suite.server?.close();
		rmSync(suite.work, {recursive: true, force: true});
	});
	return suite;
}

// node:test's test, for a suite run in parts side by side: only the tests
// whose names match BRAXOMEL_WEB_TESTS run, or with a leading '!' only
// those that do not; the others are skipped.
export function test(name, ...rest) {
	const part = process.env.BRAXOMEL_WEB_TESTS;
	if (part && new RegExp(part.replace(/^!/, '')).test(name) === part.startsWith('!'))
		return nodeTest(name, {skip: `not in this part (${part})`}, () => {});
	return nodeTest(name, ...rest);
}

// ---- Waits on what the page produced, and what tests compare -------------

export const kLong = 300000;  // ms: a generous bound on any one wait, for a slow machine
export const waitFor = (page, fn, arg) => page.waitForFunction(fn, {timeout: kLong, polling: 20}, arg);
export const frameNow = page => page.evaluate(() => braxomel.frame);
export const waitForFrame = (page, frame) => waitFor(page, f => window.braxomel.frame >= f, frame);
export const waitFrames = async (page, n) => waitForFrame(page, (await frameNow(page)) + n);
export const waitForEnd = page => waitFor(page, () => window.braxomel.ended);

// A short game from the size selection: Enter, ten frames, Esc, and its end.
export async function playShortGame(page) {
	await waitForFrame(page, 105);
	await page.keyboard.press('Enter');
	await waitFrames(page, 10);
	await page.keyboard.press('Escape');
	await waitForEnd(page);
}
// Frames, or the run's end, whichever comes first.
export const waitFramesOrEnd = async (page, n) =>
	waitFor(page, f => braxomel.frame >= f || braxomel.ended, (await frameNow(page)) + n);
// A script's key lines, each as [frame, key].
export const keysOf = text => text.trim().split('\n').filter(l => /^\d+ /.test(l)).map(l => l.split(' '));

export function assertSameDigests(want, got, what) {
	const a = want.trim().split('\n'), b = got.trim().split('\n');
	const differing = a.map((line, i) => i).filter(i => a[i] !== b[i]);
	assert.equal(b.length, a.length, `${what}: ${b.length} frames in the page, ${a.length} natively`);
	assert.equal(differing.length, 0, `${what}: ${differing.length} frames differ, the first: native "${a[differing[0]]}", page "${b[differing[0]]}"`);
}

// The PNG file holds the picture shown ({pixels, palette} of 6-bit
// components): 320 x 200, its palette widened as the window shows it, its
// pixels 5 wide to 6 tall.
export function assertPngIsPicture(file, shown, what) {
	const png = decodeIndexedPng(readFileSync(file));
	assert.equal(png.width, 320, what);
	assert.equal(png.height, 200, what);
	assert.ok(Buffer.from(png.pixels).equals(Buffer.from(shown.pixels)), `${what}: the pixels differ`);
	assert.ok(Buffer.from(png.palette).equals(Buffer.from(widenPalette(shown.palette))), `${what}: the palette differs`);
	// Pixels 5 wide to 6 tall: 6 a unit across to 5 down, the shape alone.
	assert.deepEqual(png.shape, {across: 6, down: 5, unit: 0}, `${what}: the pixels' shape`);
}

// The first frames of a golden game into the suite's work folder: its keys
// up to keysUntil, then more lines, ending at end. Gives the file's name.
export function cutScript(suite, name, end, more = [], keysUntil = end) {
	const lines = readFileSync(join(suite.goldenDir, name), 'utf8').split('\n');
	const kept = lines.filter(l => /^(clock|fps) /.test(l) || (/^\d+ /.test(l) && Number(l.split(' ')[0]) <= keysUntil));
	const file = `cut-${end}-${more.length}-${name}`;
	writeFileSync(join(suite.work, file), kept.concat(more, `end ${end}`, '').join('\n'));
	return file;
}
