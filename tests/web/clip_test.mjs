// The program's side of the page's clips, in Debian's Chromium: the page's
// program run unpaced with --export, as the page will run it. A GIF equals
// the native export byte for byte; a video hands the page every frame's
// picture at the sharing size, then its end; the page's refusal drops the
// clip with the page's reason; the settings are the native table's.
//   node clip_test.mjs WEB_DIR NATIVE_BRAXOMEL GOLDEN_DIR
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import {join} from 'node:path';
import {test} from 'node:test';

import {runNative} from './support.mjs';
import {browserSuite} from './suite.mjs';

const suite = browserSuite(import.meta.url);
const {native, goldenDir, work, openPages} = suite;

async function openPage() {
	const page = await suite.browser.newPage();
	openPages.add(page);
	page.errors = [];
	page.on('pageerror', error => page.errors.push(error.message));
	await page.goto(suite.server.url);
	return page;
}

// Runs a fresh instance of the page's program on a golden game with args;
// stop: the frame whose answer is a reason to stop. Resolves to its status,
// its messages, what the imports heard and the file it left, if any.
function runClip(page, game, args, stop = 0) {
	return page.evaluate(async (game, args, stop) => {
		const said = [];
		const module = await createBraxomel({print: text => said.push(text), printErr: text => said.push(text)});
		const script = new Uint8Array(await (await fetch(game)).arrayBuffer());
		module.FS.writeFile(game, script);
		const heard = {frames: [], ends: [], opaque: true, lit: 0};
		module.Clip.onFrame = (frame, frames, picture, width, height, fps) => {
			heard.frames.push([frame, frames, picture ? picture.length : null, width, height, fps]);
			if (picture) {
				for (let i = 3; i < picture.length; i += 4 * 997) heard.opaque &&= picture[i] === 255;
				if (frame === 1) for (let i = 0; i < picture.length; i += 4) heard.lit += picture[i] + picture[i + 1] + picture[i + 2] > 0;
			}
			// The page's encoder takes its time: the program waits for it.
			return new Promise(resolve => setTimeout(() => resolve(frame === stop ? 'cancelled by the test' : true), 0));
		};
		module.Clip.onEnd = (frames, finished) => {
			heard.ends.push([frames, finished]);
			return Promise.resolve(true);
		};
		const all = ['braxomel', '--no-config', '--script', game].concat(args);
		const texts = all.map(arg => {
			const bytes = new TextEncoder().encode(arg);
			const at = module._malloc(bytes.length + 1);
			module.HEAPU8.set(bytes, at);
			module.HEAPU8[at + bytes.length] = 0;
			return at;
		});
		const argv = module._malloc(4 * (all.length + 1));
		texts.concat(0).forEach((at, i) => { module.HEAP32[(argv >> 2) + i] = at; });
		let status;
		try {
			status = await module.ccall('main', 'number', ['number', 'number'], [all.length, argv], {async: true});
		} catch (error) {
			if (!error || error.name !== 'ExitStatus') throw error;
			status = error.status;
		}
		const names = module.FS.readdir('/').filter(name => /^clip\./.test(name));
		const file = names.length ? Array.from(module.FS.readFile('/' + names[0])) : null;
		return {status, said, heard, names, file};
	}, game, args, stop);
}

test('a GIF made by the page\'s program is the native export, byte for byte, and the page hears of every frame', async () => {
	const page = await openPage();
	const got = await runClip(page, 'size2.txt', ['--export', 'clip.gif', '--last', '3']);
	assert.equal(got.status, 0, got.said.join('\n'));
	const gif = join(work, 'native.gif');
	const made = await runNative(native, ['--no-config', '--script', join(goldenDir, 'size2.txt'), '--export', gif, '--last', '3']);
	assert.equal(made.status, 0, made.stderr);
	assert.deepEqual(Buffer.from(got.file), readFileSync(gif), 'the page\'s GIF differs from the native one');
	assert.deepEqual(got.heard.frames, Array.from({length: 105}, (_, i) => [i + 1, 105, null, 320, 200, 35]));
	assert.deepEqual(got.heard.ends, [[105, true]]);
	await suite.closePage(page);
});

test('a video hands the page each frame\'s picture at the sharing size, then its end, and leaves no file', async () => {
	const page = await openPage();
	for (const [name, extra, width, height] of [['clip.mp4', [], 960, 720], ['clip.webm', ['--export-quality', 'high'], 1600, 1200]]) {
		const got = await runClip(page, 'size5.txt', ['--export', name, '--from', '1000', '--to', '1034'].concat(extra));
		assert.equal(got.status, 0, got.said.join('\n'));
		assert.deepEqual(got.heard.frames, Array.from({length: 35}, (_, i) => [i + 1, 35, width * height * 4, width, height, 35]));
		assert.deepEqual(got.heard.ends, [[35, true]]);
		assert.equal(got.heard.opaque, true, 'every pixel is opaque');
		assert.ok(got.heard.lit > width * height / 2, `the first picture is mostly black: ${got.heard.lit} pixels lit`);
		assert.deepEqual(got.names, [], 'the page\'s encoder makes the file, not the program');
	}
	await suite.closePage(page);
});

test('the page\'s refusal stops the clip with its reason, and nothing is left', async () => {
	const page = await openPage();
	for (const name of ['clip.gif', 'clip.mp4']) {
		const got = await runClip(page, 'size2.txt', ['--export', name, '--last', '3'], 10);
		assert.equal(got.status, 1);
		assert.ok(got.said.includes(`braxomel: cannot write ${name}: cancelled by the test`), got.said.join('\n'));
		assert.equal(got.heard.frames.length, 10);
		assert.deepEqual(got.heard.ends, [[10, false]]);
		assert.deepEqual(got.names, []);
	}
	await suite.closePage(page);
});

test('the page reads the native table of settings, the codec strings at the game\'s rate', async () => {
	const page = await openPage();
	const settings = await page.evaluate(async () => {
		const module = await createBraxomel({});
		return JSON.parse(module.ccall('braxomel_clip_settings', 'string', ['number'], [60]));
	});
	assert.equal(settings.fps, 60);
	assert.equal(settings.keyFrameInterval, 300);
	const share = settings.clips.find(c => c.format === 'mp4' && c.quality === 'share');
	assert.deepEqual(share, {format: 'mp4', quality: 'share', width: 960, height: 720, codec: 'avc1.640020',
		bitrateMode: 'variable', bitrate: 1800000, quantizer: 23});
	assert.equal(settings.clips.find(c => c.quality === 'high').bitrateMode, 'quantizer');
	assert.deepEqual(settings.clips.map(c => `${c.format} ${c.quality}`), ['mp4 share', 'webm share', 'mp4 high', 'webm high']);
	await suite.closePage(page);
});
