// Clips made in the page (page/clip*.js), in each engine the page may run
// in (engines.mjs): a kept game's MP4 and WebM decoded by ffprobe as the
// native export's frames; its GIF the native export's bytes; a link's clip
// of the 30 s up to the frame watched; a cancel that leaves nothing; Share
// where the browser says it takes files; the game paused behind the panel;
// and the muxer fetched only for a clip, then kept by the worker for a clip
// made offline. A format the
// engine cannot encode must be offered with its reason, and its checks are
// skipped saying so.
//   node page_clip_test.mjs WEB_DIR NATIVE_BRAXOMEL GOLDEN_DIR [chromium|firefox|webkit]
import assert from 'node:assert/strict';
import {execFile} from 'node:child_process';
import {readFileSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {test} from 'node:test';

import {click, waitFor as waitIn} from './engines.mjs';
import {runNative} from './support.mjs';
import {browserSuite, kLong} from './suite.mjs';

const suite = browserSuite(import.meta.url, {anyEngine: true});
const {native, goldenDir, work, engine, closePage} = suite;
const waitFor = (tab, fn, arg) => waitIn(tab, fn, arg, {timeout: kLong});
const kGame = 'size2.txt';  // 1949 frames: its last 30 s are frames 900 to 1949
const kPlayed = Date.UTC(2026, 11, 31, 8, 42);

// A tab with the golden game kept, as played at kPlayed.
async function openWithKept(address = '') {
	const tab = await suite.open('');
	await waitFor(tab, () => window.braxomel && braxomel.listed > 0);
	await tab.evaluate((text, date) => BraxomelStore.Recordings().keep({text, date}), readFileSync(join(goldenDir, kGame), 'utf8'),
		kPlayed);
	await tab.goto(suite.server.url + address);
	await waitFor(tab, () => document.querySelector('#recordings [data-action="clip"]') !== null);
	return tab;
}

// Opens the panel (opener: the button), and the reasons it gives for the
// formats it cannot make: {mp4, webm} ('' where it can).
async function openPanel(tab, opener = '#recordings [data-action="clip"]') {
	await click(tab, opener);
	// The formats' checks come from the program's settings, asked once it opens.
	await waitFor(tab, () => document.getElementById('clip').open && braxomel.clip.state === 'open' && braxomel.clip.offered);
	return tab.evaluate(() => Object.fromEntries(['mp4', 'webm'].map(f => [f, document.querySelector(`input[value="${f}"]`).dataset.why])));
}

// Makes the clip in format (the panel open); resolves to the panel's
// account of it once made, failed or cancelled.
async function makeClip(tab, format) {
	await click(tab, `input[name="clip-format"][value="${format}"]`);
	await click(tab, '#clip-make');
	// A slow encoder on a busy machine may take longer than any one wait:
	// the bound is on a time with no frame made.
	const done = () => ['made', 'failed', 'cancelled'].includes(braxomel.clip.state);
	while (!await tab.evaluate(done)) {
		const made = await tab.evaluate(() => document.getElementById('clip-progress').value);
		await waitFor(tab, last => ['made', 'failed', 'cancelled'].includes(braxomel.clip.state) ||
			document.getElementById('clip-progress').value !== last, made);
	}
	return tab.evaluate(() => ({...braxomel.clip, said: document.getElementById('clip-state').textContent}));
}

// The made clip's bytes, as the Download link gives them.
async function downloaded(tab) {
	const {name, base64} = await tab.evaluate(async () => {
		const link = document.getElementById('clip-download');
		const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
		let text = '';
		for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
		return {name: link.download, base64: btoa(text)};
	});
	const file = join(work, name);
	writeFileSync(file, Buffer.from(base64, 'base64'));
	return file;
}

function probe(file) {
	return new Promise((resolve, reject) => execFile('ffprobe', ['-v', 'error', '-count_frames', '-select_streams', 'v:0',
		'-show_entries', 'stream=codec_name,width,height,nb_read_frames:format=duration', '-of', 'json', file],
	(error, stdout) => error ? reject(error) : resolve(JSON.parse(stdout))));
}

// The native export of the same game and range: its file.
async function nativeExport(script, name, args) {
	const file = join(work, name);
	const made = await runNative(native, ['--headless', '--no-config', '--script', script, '--export', file].concat(args));
	assert.equal(made.status, 0, made.stderr);
	return file;
}

const kCodecs = {mp4: 'h264', webm: 'vp9'};

test('a kept game\'s MP4 and WebM: the native export\'s frames at 960 x 720, named by the game\'s date and length', async () => {
	const tab = await openWithKept();
	const why = await openPanel(tab);
	const want = await probe(await nativeExport(join(goldenDir, kGame), 'native.mp4', ['--last', '30']));
	const frames = Number(want.streams[0].nb_read_frames);
	assert.equal(frames, 1050);
	const stamp = await tab.evaluate(when => BraxomelClip.fileName(when, 30, ''), kPlayed);
	for (const format of ['mp4', 'webm']) {
		if (why[format]) {
			// Offered, disabled, with its reason in words.
			assert.match(why[format], /^This browser has no (H\.264|VP9) encoder \(WebCodecs\)/);
			assert.equal(await tab.evaluate(f => document.querySelector(`input[value="${f}"]`).disabled, format), true);
			console.log(`# ${engine}: no ${format} clip: ${why[format]}`);
			continue;
		}
		const made = await makeClip(tab, format);
		assert.equal(made.state, 'made', made.said);
		assert.equal(made.name, stamp + format);
		assert.equal(made.type, `video/${format}`);
		const got = await probe(await downloaded(tab));
		const stream = got.streams[0];
		assert.deepEqual([stream.codec_name, stream.width, stream.height, Number(stream.nb_read_frames)],
			[kCodecs[format], 960, 720, frames], format);
		const duration = Number(got.format.duration);
		assert.ok(Math.abs(duration - frames / 35) <= frames / 35 / 100, `${format}: ${duration} s for ${frames} frames`);
		assert.ok(made.size <= 8e6, `${format}: ${made.size} bytes`);
		// The speed: frames made a second, against the game's 35.
		console.log(`# ${engine}: ${format} clip of ${frames} frames in ${made.seconds.toFixed(1)} s: ` +
			`${(frames / made.seconds).toFixed(0)} frames a second, ${(frames / made.seconds / 35).toFixed(1)} x the game's pace`);
	}
	await closePage(tab);
});

test('a GIF made in the page is the native export\'s, byte for byte', async () => {
	const tab = await openWithKept();
	await openPanel(tab);
	const made = await makeClip(tab, 'gif');
	assert.equal(made.state, 'made', made.said);
	assert.equal(made.type, 'image/gif');
	const want = readFileSync(await nativeExport(join(goldenDir, kGame), 'native.gif', ['--last', '30']));
	assert.ok(readFileSync(await downloaded(tab)).equals(want), 'the page\'s GIF differs from the native one');
	console.log(`# ${engine}: GIF clip of 1050 frames in ${made.seconds.toFixed(1)} s`);
	await closePage(tab);
});

test('a link\'s clip, made while it is watched: the 30 s up to the frame shown, as natively', async () => {
	const made = await runNative(native, ['--no-config', '--link-base', suite.server.url, '--link', join(goldenDir, kGame)]);
	assert.equal(made.status, 0, made.stderr);
	const link = made.stdout.trim();
	const tab = await suite.open(link.slice(suite.server.url.length));
	// Paused past the first 30 s, so that the range has a start and an end of its own.
	await waitFor(tab, () => braxomel.viewer && braxomel.viewer.on && braxomel.frame > 10);
	await click(tab, '#viewer-play');
	await waitFor(tab, () => braxomel.viewer.paused);
	await tab.evaluate(() => {
		const position = document.getElementById('viewer-position');
		position.value = '1400';
		position.dispatchEvent(new Event('change'));
	});
	await waitFor(tab, () => braxomel.viewer.paused && braxomel.viewer.frame === 1400);
	await openPanel(tab, '#clip-open');
	assert.match(await tab.evaluate(() => document.getElementById('clip-what').textContent), /^The 30 s up to 00:40\./);
	const got = await makeClip(tab, 'gif');
	assert.equal(got.state, 'made', got.said);
	const want = readFileSync(await nativeExport(link.slice(link.indexOf('#')), 'link.gif', ['--last', '30', '--to', '1400']));
	assert.ok(readFileSync(await downloaded(tab)).equals(want), 'the link\'s GIF differs from the native one');
	// Its video too, where the engine encodes one: the same 1050 frames.
	const why = await tab.evaluate(() => document.querySelector('input[value="mp4"]').dataset.why);
	if (!why) {
		const video = await makeClip(tab, 'mp4');
		assert.equal(video.state, 'made', video.said);
		const got = await probe(await downloaded(tab));
		const stream = got.streams[0];
		assert.deepEqual([stream.codec_name, stream.width, stream.height, Number(stream.nb_read_frames)], ['h264', 960, 720, 1050]);
		assert.ok(Math.abs(Number(got.format.duration) - 30) <= 0.3, `${got.format.duration} s`);
	}
	await closePage(tab);
});

test('a cancel stops the program and leaves nothing: no clip to download, nothing more kept', async () => {
	const tab = await openWithKept();
	const why = await openPanel(tab);
	for (const format of ['gif'].concat(why.mp4 ? [] : ['mp4'])) {
		await click(tab, `input[name="clip-format"][value="${format}"]`);
		await click(tab, '#clip-make');
		await waitFor(tab, () => /^Frame (\d+) of 1050/.test(document.getElementById('clip-state').textContent) &&
			document.getElementById('clip-progress').value >= 20);
		assert.equal(await tab.evaluate(() => document.getElementById('clip-cancel').textContent), 'Cancel');
		await click(tab, '#clip-cancel');
		await waitFor(tab, () => braxomel.clip.state === 'cancelled');
		const left = await tab.evaluate(async () => ({
			download: document.getElementById('clip-download').hidden, href: document.getElementById('clip-download').href,
			share: document.getElementById('clip-share').hidden, kept: (await BraxomelStore.Recordings().list()).length,
			said: braxomel.messages.filter(m => /clip/.test(m)),
		}));
		assert.deepEqual(left, {download: true, href: '', share: true, kept: 1, said: []}, format);
	}
	// Closed, and nothing of it is there to share or download.
	await click(tab, '#clip-cancel');
	await waitFor(tab, () => !document.getElementById('clip').open && braxomel.clip.state === 'closed');
	await closePage(tab);
});

test('where the browser takes files to share, Share hands it the clip\'s file; the panel\'s controls are 44 px and more', async () => {
	const tab = await openWithKept();
	await tab.evaluate(() => {
		window.shared = [];
		navigator.canShare = data => Array.isArray(data.files) && data.files.length === 1;
		navigator.share = data => {
			shared.push({name: data.files[0].name, type: data.files[0].type, size: data.files[0].size, isFile: data.files[0] instanceof File,
				title: data.title});
			return Promise.resolve();
		};
	});
	await openPanel(tab);
	const made = await makeClip(tab, 'gif');
	assert.equal(made.state, 'made', made.said);
	const small = await tab.evaluate(() => Array.from(document.querySelectorAll('#clip button, #clip input, #clip select, #clip a'))
		.filter(e => e.getClientRects().length && !e.closest('[hidden]'))
		.map(e => [e.id || e.value, e.getBoundingClientRect()]).filter(([, r]) => r.width < 44 || r.height < 44)
		.map(([what, r]) => `${what} is ${r.width} x ${r.height}`));
	assert.deepEqual(small, []);
	await click(tab, '#clip-share');
	await waitFor(tab, () => shared.length === 1);
	assert.deepEqual(await tab.evaluate(() => shared[0]), {name: made.name, type: 'image/gif', size: made.size, isFile: true,
		title: `BRAXOMEL: ${made.name}`});
	await closePage(tab);
});

test('the panel opened during a game pauses it, as a window that lost its focus; closed, the game goes on', async () => {
	const tab = await suite.open('?clock=30000');
	await click(tab, '#stage');
	await waitFor(tab, () => braxomel.frame >= 20 && !document.getElementById('clip-open').disabled);
	await openPanel(tab, '#clip-open');
	assert.equal(await tab.evaluate(() => document.getElementById('clip-what').textContent), 'The last 30 s of this game.');
	await waitFor(tab, () => document.title === 'BRAXOMEL (paused)');
	const paused = await tab.evaluate(() => ({frame: braxomel.frame, polls: braxomel.polls}));
	await waitFor(tab, p => braxomel.polls >= p + 10, paused.polls);
	assert.equal(await tab.evaluate(() => braxomel.frame), paused.frame, 'a frame passed behind the panel');
	await click(tab, '#clip-cancel');
	await waitFor(tab, f => braxomel.frame >= f + 5 && document.title === 'BRAXOMEL', paused.frame);
	await closePage(tab);
});

test('the first visit does not fetch the muxer; once a clip has fetched it, a clip is made offline', {
	skip: engine === 'chromium' ? false : 'the page\'s requests and the offline mode are Chromium\'s protocol\'s',
}, async () => {
	const tab = await suite.open('');
	const asked = [];
	tab.page.on('request', request => asked.push(new URL(request.url()).pathname));
	await tab.reload();
	await waitFor(tab, () => navigator.serviceWorker.controller !== null && braxomel.listed > 0);
	await tab.evaluate((text, date) => BraxomelStore.Recordings().keep({text, date}), readFileSync(join(goldenDir, 'size0.txt'), 'utf8'),
		kPlayed);
	await tab.reload();
	await waitFor(tab, () => document.querySelector('#recordings [data-action="clip"]') !== null);
	assert.deepEqual(asked.filter(path => /mediabunny/.test(path)), [], 'a visit fetched the muxer');
	const why = await openPanel(tab);
	const format = ['webm', 'mp4'].find(f => !why[f]);
	if (!format) {
		console.log(`# ${engine}: no video encoder, so no muxer to keep`);
		await closePage(tab);
		return;
	}
	assert.equal((await makeClip(tab, format)).state, 'made');
	assert.deepEqual(asked.filter(path => /mediabunny/.test(path)), ['/mediabunny.js']);
	await tab.page.setOfflineMode(true);
	try {
		await tab.reload();
		await waitFor(tab, () => document.querySelector('#recordings [data-action="clip"]') !== null);
		await openPanel(tab);
		const made = await makeClip(tab, format);
		assert.equal(made.state, 'made', made.said);
	} finally {
		await tab.page.setOfflineMode(false);
	}
	await closePage(tab);
});
