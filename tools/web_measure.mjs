// The browser edition's figures for the README, in headless Chromium, with
// the page served by tools/serve_web.py as `make play-web` serves it:
// what goes over the wire (brotli), the time from the page's start to its
// first picture (a first visit, and one from the worker's cache), and the
// frame rate the page keeps when paced at 35 to 1,000 frames a second.
//   node tools/web_measure.mjs WEB_DIR
import {spawn} from 'node:child_process';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';

import {launchChromium} from '../tests/web/support.mjs';

const [webDir] = process.argv.slice(2);
if (!webDir) {
	console.error('usage: node tools/web_measure.mjs WEB_DIR');
	process.exit(2);
}
const here = dirname(fileURLToPath(import.meta.url));
const median = values => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

const server = spawn('python3', [join(here, 'serve_web.py'), webDir, '--port', '0'], {stdio: ['ignore', 'pipe', 'ignore']});
const base = await new Promise(resolve => server.stdout.on('data', d => {
	const m = /(http:\/\/\S+)/.exec(String(d));
	if (m) resolve(m[1]);
}));
const browser = await launchChromium();
try {
	// The bytes on the wire for a first visit: every response's encoded size.
	{
		const page = await browser.newPage();
		const session = await page.createCDPSession();
		await session.send('Network.enable');
		const sizes = {};
		session.on('Network.loadingFinished', e => { sizes[e.requestId] = e.encodedDataLength; });
		const names = {};
		session.on('Network.responseReceived', e => { names[e.requestId] = new URL(e.response.url).pathname.slice(1) || 'index.html'; });
		await page.goto(base);
		await page.click('#stage');
		await page.waitForFunction(() => braxomel.frame >= 5, {polling: 20});
		await page.evaluate(() => navigator.serviceWorker.ready);
		const list = Object.keys(sizes).map(id => [names[id], sizes[id]]);
		const total = list.reduce((sum, [, n]) => sum + n, 0);
		console.log('First visit on the wire (brotli, headers included):', total, 'bytes');
		for (const [name, n] of list.sort()) console.log(`  ${name}: ${n}`);
		await page.close();
	}

	// From the page's start to its first picture, each on a fresh profile's
	// tab: the first visit, and the next one, from the worker's cache. The
	// start key is pressed as soon as the page has its listeners.
	const first = [], again = [];
	for (let i = 0; i < 7; i++) {
		const context = await browser.createBrowserContext();
		for (const times of [first, again]) {
			const page = await context.newPage();
			await page.goto(base);
			await page.keyboard.press('KeyQ');
			await page.waitForFunction(() => braxomel.timing.firstFrame, {polling: 10});
			times.push(await page.evaluate(() => braxomel.timing.firstFrame));
			if (times === first) await page.evaluate(() => navigator.serviceWorker.ready);
			await page.close();
		}
		await context.close();
	}
	const show = times => `median ${median(times).toFixed(0)} ms (${times.map(t => t.toFixed(0)).join(', ')})`;
	console.log(`Time to the first frame, first visit: ${show(first)}; from the worker's cache: ${show(again)}`);

	// Paced rates: frames over the clock, after a second to settle.
	for (const fps of [35, 70, 140, 250, 500, 700, 1000]) {
		const page = await browser.newPage();
		await page.goto(`${base}?clock=30000&fps=${fps}`);
		await page.click('#stage');
		// In play, where every frame changes the picture.
		await page.waitForFunction(f => braxomel.frame >= f, {polling: 20}, 3 * fps);
		await page.keyboard.press('Enter');
		await page.waitForFunction(f => braxomel.frame >= f, {polling: 20}, 4 * fps);
		const start = await page.evaluate(() => ({frame: braxomel.frame, at: performance.now(), draws: braxomel.draws}));
		await page.waitForFunction(f => braxomel.frame >= f, {polling: 20, timeout: 60000}, start.frame + 5 * fps);
		const end = await page.evaluate(() => ({frame: braxomel.frame, at: performance.now(), draws: braxomel.draws}));
		const seconds = (end.at - start.at) / 1000;
		console.log(`Paced at ${fps}: ${((end.frame - start.frame) / seconds).toFixed(1)} frames a second, ` +
			`${((end.draws - start.draws) / seconds).toFixed(1)} pictures a second`);
		await page.close();
	}
} finally {
	await browser.close();
	server.kill();
}
