// Links in Debian's Chromium, against the native program: the Share
// button's link, opened in a fresh page, plays to the native digests, and
// the native program plays that very link to them too; it is the link
// `braxomel --link` makes; a kept game's Share; a clipboard the page may not
// use; and bad links, refused in the program's own words with nothing run.
//   node link_test.mjs WEB_DIR NATIVE_BRAXOMEL GOLDEN_DIR
import assert from 'node:assert/strict';
import {readFileSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {test} from 'node:test';
import {deflateRawSync} from 'node:zlib';

import {runNative} from './support.mjs';
import {closeOwnPage, openOwnPage} from './pages.mjs';
import {browserSuite, waitFor, waitForEnd} from './suite.mjs';

const suite = browserSuite(import.meta.url, {serveWork: false});
const {native, goldenDir, work} = suite;

// A tab of its own browser context: no kept games, and the clipboard for
// the page or not.
async function openPage(address, {clipboard = false} = {}) {
	const page = await openOwnPage(suite, address,
		{permissions: clipboard ? ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write'] : []});
	await page.bringToFront();
	return page;
}
const closePage = page => closeOwnPage(suite, page);

// The native program's digests of a run, and its status.
async function nativeDigests(script, name) {
	const file = join(work, `${name}.digests`);
	const {status, stderr} = await runNative(native, ['--headless', '--no-config', '--script', script, '--frame-digests', file]);
	assert.equal(status, 0, stderr);
	return readFileSync(file, 'utf8');
}

const base64url = bytes => Buffer.from(bytes).toString('base64url');

test('the Share button\'s link replays the game in a fresh page and natively, frame for frame', async () => {
	const page = await openPage(`${suite.server.url}?script=size1.txt&fast=1`, {clipboard: true});
	await waitForEnd(page);
	await page.click('#share');
	await waitFor(page, () => !document.getElementById('shared').hidden);
	const link = await page.evaluate(() => navigator.clipboard.readText());
	assert.match(link, new RegExp(`^${suite.server.url}#r=[A-Za-z0-9_-]+$`));
	assert.equal(await page.evaluate(() => braxomel.shareLink()), link);
	assert.match(await page.$eval('#shared-note', e => e.textContent), /^Copied the link/);
	assert.equal(await page.$eval('#shared-link', e => e.hidden), true);
	// The recording the link holds is the session's, and the link the one
	// the program makes of it.
	const recording = join(work, 'shared.txt');
	writeFileSync(recording, await page.evaluate(() => braxomel.recording()));
	const made = await runNative(native, ['--no-config', '--link-base', suite.server.url, '--link', recording]);
	assert.equal(made.stdout, link + '\n');
	await closePage(page);

	const want = await nativeDigests(join(goldenDir, 'size1.txt'), 'size1');
	assert.equal(await nativeDigests(link, 'shared-link'), want, 'the native program playing the link');
	const fresh = await openPage(link.replace('#', '?fast=1&digests=1#'));
	await waitForEnd(fresh);
	const got = await fresh.evaluate(() => ({status: braxomel.status, digests: braxomel.digests(), state: document.getElementById('state').textContent}));
	assert.equal(got.status, 0);
	assert.equal(got.digests, want, 'the page playing the link');
	assert.match(got.state, /^The game has ended/);
	await closePage(fresh);
});

test('a kept game\'s Share, and a link shown where the page may not copy it', async () => {
	const page = await openPage(`${suite.server.url}?clock=40000&auto_pause=0`);
	await page.click('#stage');
	await waitFor(page, () => window.braxomel.frame >= 110);
	for (const key of ['Enter', 'ArrowLeft', 'x']) {
		await page.keyboard.press(key);
		await waitFor(page, f => window.braxomel.frame >= f, (await page.evaluate(() => braxomel.frame)) + 5);
	}
	await page.keyboard.press('Escape');
	await waitForEnd(page);
	await waitFor(page, () => document.querySelector('#recordings [data-action="share"]'));
	const kept = await page.evaluate(() => braxomel.recording());
	await page.click('#recordings [data-action="share"]');
	await waitFor(page, () => !document.getElementById('shared').hidden);
	const shown = await page.evaluate(() => ({note: document.getElementById('shared-note').textContent,
		field: !document.getElementById('shared-link').hidden, link: document.getElementById('shared-link').value}));
	assert.match(shown.note, /^The browser did not let the page copy the link: copy the link from here \([\d,]+ characters\)\.$/);
	assert.ok(shown.field, 'the link is not shown to copy');
	assert.match(shown.link, new RegExp(`^${suite.server.url}#r=`));
	// Replayed natively, the link records the kept game again, byte for byte.
	const again = join(work, 'kept-again.txt');
	const {status, stderr} = await runNative(native, ['--headless', '--no-config', '--script', shown.link, '--record', again]);
	assert.equal(status, 0, stderr);
	assert.equal(readFileSync(again, 'utf8'), kept);
	await closePage(page);
});

test('a bad link says what the program says of it, and nothing runs', async () => {
	const good = (await runNative(native, ['--no-config', '--link-base', suite.server.url, '--link', join(goldenDir, 'size0.txt')])).stdout.trim();
	const fragment = link => link.slice(link.indexOf('#'));
	const cases = [
		['cut short', fragment(good).slice(0, -7)],
		['bad base64url', '#r=' + fragment(good).slice(3, 40) + '!' + fragment(good).slice(40)],
		['not DEFLATE', '#r=' + base64url([0xff, 0xff])],
		['going on past its end', '#r=' + base64url(Buffer.concat([deflateRawSync('0 Enter\n'), Buffer.from('more')]))],
		['inflating past 16 MiB', '#r=' + base64url(deflateRawSync(Buffer.alloc((16 << 20) + 1, 35), {level: 9}))],
		['holding a bad script', '#r=' + base64url(deflateRawSync('clock 1\n5 Jump\n'))],
	];
	for (const [what, hash] of cases) {
		const said = (await runNative(native, ['--headless', '--no-config', '--script', hash])).stderr.trim();
		assert.match(said, /^braxomel: (bad link|the link's recording): /, what);
		const page = await openPage(suite.server.url + hash);
		await waitForEnd(page);
		const got = await page.evaluate(() => ({status: braxomel.status, frame: braxomel.frame, messages: braxomel.messages,
			shown: document.getElementById('messages').textContent}));
		assert.equal(got.status, 2, what);
		assert.equal(got.frame, 0, `${what}: a frame ran`);
		assert.ok(got.messages.includes(said), `${what}: the page said ${JSON.stringify(got.messages)}, natively ${said}`);
		assert.ok(got.shown.includes(said), `${what}: not shown on the page`);
		await closePage(page);
	}
});
