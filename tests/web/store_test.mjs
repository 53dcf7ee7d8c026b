// What the page keeps, as it comes back, in Debian's Chromium: kept games
// are pruned by the order they were kept, whatever their stored dates; a
// kept game of the wrong shape is listed and can be deleted; the keys and
// settings kept in localStorage pass the program's own checks before a
// game takes them, however many and whatever they hold; the keys panel
// keeps only lines the settings file takes back; a long script name is
// cut in what the page says. Every wait is on something the page produced.
//   node store_test.mjs WEB_DIR NATIVE_BRAXOMEL GOLDEN_DIR
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {closeOwnPage, openOwnPage} from './pages.mjs';
import {browserSuite, playShortGame, waitFor, waitForEnd, waitForFrame} from './suite.mjs';

const suite = browserSuite(import.meta.url);

// A tab of a browser context of its own; kept: what localStorage holds
// before the page loads ({key: value}); games: kept games put into the
// page's database first.
async function openPage(query, {kept = {}, games = []} = {}) {
	// The page's own folder first, to keep things in its origin.
	const page = await openOwnPage(suite, suite.server.url + 'missing.html');
	await page.evaluate(async (kept, games) => {
		for (const [key, value] of Object.entries(kept)) localStorage.setItem(key, value);
		if (!games.length) return;
		const db = await new Promise((resolve, reject) => {
			const r = indexedDB.open('braxomel', 1);
			r.onupgradeneeded = () => r.result.createObjectStore('recordings', {keyPath: 'id', autoIncrement: true});
			r.onsuccess = () => resolve(r.result);
			r.onerror = () => reject(r.error);
		});
		// BigInt stands for any value of another type than the page keeps.
		const revive = game => Object.fromEntries(Object.entries(game).map(([k, v]) => [k, /^\d+n$/.test(v) ? BigInt(v.slice(0, -1)) : v]));
		const store = db.transaction('recordings', 'readwrite').objectStore('recordings');
		await Promise.all(games.map(game => new Promise((resolve, reject) => {
			const r = store.add(revive(game));
			r.onsuccess = resolve;
			r.onerror = () => reject(r.error);
		})));
		db.close();
	}, kept, games);
	await page.goto(suite.server.url + query);
	return page;
}
const closePage = page => closeOwnPage(suite, page);

// A short game: the size selection, Enter, then Esc.
async function play(page) {
	await page.click('#stage');
	await playShortGame(page);
	return page.evaluate(() => braxomel.recording());
}

const listed = page => page.$$eval('#recordings li', all => all.map(li => ({what: li.querySelector('.what').textContent,
	actions: Array.from(li.querySelectorAll('button'), b => b.dataset.action)})));

test('the game just played is kept, though 30 kept before it carry dates in the future', async () => {
	const future = Date.now() + 365 * 24 * 3600 * 1000;
	const games = Array.from({length: 30}, (_, i) => ({date: future + i, frames: 35, fps: 35, text: `clock 1\n${i} x\nend 40\n`}));
	const page = await openPage('?clock=40000', {games});
	const text = await play(page);
	await waitFor(page, t => document.querySelector('#recordings li .what') && braxomel.listed > 1, text);
	const kept = await page.evaluate(() => BraxomelStore.Recordings().list());
	assert.equal(kept.length, 20);
	assert.equal(kept[0].text, text, 'the game just played is not the first kept');
	// The 19 kept last before it stay, the 11 kept first go.
	assert.deepEqual(kept.slice(1).map(g => g.text), games.slice(11).reverse().map(g => g.text));
	await closePage(page);
});

test('a kept game of another shape is listed for what it is, and Delete takes it away', async () => {
	const games = [
		{date: '5n', frames: '7n', fps: 35, text: 'clock 1\n3 x\nend 700\n'},  // numbers of another type
		{date: 'soon', frames: 'many', text: 42},                         // a recording that is none
		{date: 1700000000000, frames: 70, fps: 35, text: 'clock 2\n4 z\nend 70\n'},
	];
	const page = await openPage('', {games});
	await waitFor(page, () => braxomel.listed > 0);
	const shown = await listed(page);
	assert.equal(shown.length, 3);
	assert.match(shown[0].what, /, 2 s$/);
	assert.deepEqual(shown[0].actions, ['watch', 'download', 'share', 'clip', 'delete']);
	assert.equal(shown[1].what, 'A game kept here that cannot be read');
	assert.deepEqual(shown[1].actions, ['delete']);
	// Its length is its recording's (700 frames at 35 a second), its date unknown.
	assert.equal(shown[2].what, 'A game, 20 s');
	for (let left = 2; left >= 0; left--) {
		await page.click('#recordings [data-action="delete"]');
		await waitFor(page, n => document.querySelectorAll('#recordings li').length === n, left);
	}
	await closePage(page);
});

test('kept keys and settings pass the program\'s checks: a line of their own, and no more than the settings file takes', async () => {
	// A binding that holds a line of its own.
	const injected = await openPage('?clock=40000', {kept: {'braxomel.keys': JSON.stringify({left: 'J\nfps = 1000'})}});
	const text = await play(injected);
	assert.match(text, /^clock 40000\nfps 35\n/);
	const said = await injected.evaluate(() => braxomel.messages);
	assert.ok(said.some(m => /^braxomel: the kept setting key_left is forgotten: /.test(m)), JSON.stringify(said));
	assert.equal(await injected.evaluate(() => localStorage.getItem('braxomel.keys')), '{}');
	await closePage(injected);

	// 10,000 kept actions, and the settings: the program still takes the
	// settings (square pixels: the picture 16:10), and what was refused is
	// said in a few lines.
	const actions = Object.fromEntries(Array.from({length: 10000}, (_, i) => [`action${i}`, 'J']));
	const many = await openPage('?clock=40000', {kept: {'braxomel.keys': JSON.stringify(actions),
		'braxomel.settings': JSON.stringify({calm: 'true', square_pixels: 'true'})}});
	await many.click('#stage');
	await waitForFrame(many, 30);
	const shape = await many.$eval('#screen', e => e.getBoundingClientRect().width / e.getBoundingClientRect().height);
	assert.ok(Math.abs(shape - 1.6) < 0.01, `the picture is ${shape}:1, the settings were not taken`);
	const messages = await many.evaluate(() => braxomel.messages);
	assert.ok(messages.length <= 12, `${messages.length} messages`);
	assert.ok(messages.includes('braxomel: and 9990 more kept settings are forgotten'), JSON.stringify(messages.slice(-2)));
	await closePage(many);
});

test('the keys panel keeps no line the settings file would refuse', async () => {
	const page = await openPage('?clock=40000');
	await page.click('#bindings summary');
	await waitFor(page, () => document.querySelectorAll('#bindings input').length === 15);
	for (const [names, why] of [['#', /^bad setting "key_left = #"$/], ['J'.repeat(1239), /^line is longer than 1000 characters$/]]) {
		const field = '#bindings [name="key_left"]';
		await page.$eval(field, (e, v) => {
			e.value = v;
			e.dispatchEvent(new Event('change'));
		}, names);
		const got = await page.$eval(field, e => ({why: e.parentElement.querySelector('.binding-why').textContent,
			kept: localStorage.getItem('braxomel.keys')}));
		assert.match(got.why, why, names.slice(0, 20));
		assert.equal(got.kept, null, `${names.slice(0, 20)} was kept`);
	}
	await closePage(page);
});

// (As long as the test's server takes an address: a 100 KB one is the same fault.)
test('a script name of 10 KB is cut in what the page says', async () => {
	const name = 'a'.repeat(10000) + '.txt';
	const page = await openPage(`?script=${name}`);
	await waitForEnd(page);
	const said = await page.evaluate(() => ({messages: braxomel.messages, state: document.getElementById('state').textContent}));
	assert.equal(said.messages.length, 1);
	assert.match(said.messages[0], /^braxomel: cannot read a{60}\u2026 \(10004 characters\): 404 Not Found$/);
	assert.ok(said.messages[0].length < 200 && said.state.length < 200, `${said.messages[0].length} characters said`);
	await closePage(page);
});
