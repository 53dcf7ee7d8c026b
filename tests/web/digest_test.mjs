// The browser tests' picture digest (support.mjs) is the program's: at
// frames of a golden game that differ in picture and colours (the title, the
// selection, play, the flash, GAME OVER), the digest of the program's shot
// is the one --frame-digests wrote for that frame.
//   node digest_test.mjs NATIVE_BRAXOMEL GOLDEN_DIR
import assert from 'node:assert/strict';
import {readFileSync, rmSync} from 'node:fs';
import {join, resolve} from 'node:path';
import {test} from 'node:test';

import {decodeIndexedPng, pictureDigest, runNative, tempDir} from './support.mjs';

const [native, goldenDir] = process.argv.slice(2).map(path => path && resolve(path));
if (!goldenDir) {
	console.error('usage: node digest_test.mjs NATIVE_BRAXOMEL GOLDEN_DIR');
	process.exit(2);
}

test('the digest of a shot\'s picture is the program\'s digest of that frame', async () => {
	const work = tempDir('digest');
	try {
		const script = join(goldenDir, 'size2.txt');
		const end = Number(/^end (\d+)$/m.exec(readFileSync(script, 'utf8'))[1]);
		const frames = [1, 50, 101, 400, 1200, end - 130, end - 40, end - 1];
		const digests = join(work, 'digests.txt');
		const shot = f => join(work, `${f}.png`);
		const {status, stderr} = await runNative(native, ['--headless', '--no-config', '--script', script,
			'--frame-digests', digests, ...frames.flatMap(f => ['--shot', `${f}:${shot(f)}`])]);
		assert.equal(status, 0, stderr);
		const byFrame = new Map(readFileSync(digests, 'utf8').trim().split('\n').map(l => l.split(' ')));
		const seen = new Set();
		for (const f of frames) {
			const png = decodeIndexedPng(readFileSync(shot(f)));
			// The PNG's colours are the 6-bit ones widened to 8: narrowed
			// back, they are the colour table the program digests.
			const digest = pictureDigest(png.pixels, png.palette.map(v => v >> 2));
			assert.equal(digest, byFrame.get(String(f)), `frame ${f}`);
			seen.add(digest);
		}
		assert.equal(seen.size, frames.length, 'two of the frames show the same picture');
	} finally {
		rmSync(work, {recursive: true, force: true});
	}
});
