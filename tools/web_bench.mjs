// The page's bench=1 in headless Chromium: BM_PlayFrame32x32's frame in the
// browser, printed as the page reports it (make bench-web).
//   node tools/web_bench.mjs WEB_DIR [FRAMES]
import {launchChromium, serve} from '../tests/web/support.mjs';

const [webDir, frames = '20000'] = process.argv.slice(2);
if (!webDir) {
	console.error('usage: node tools/web_bench.mjs WEB_DIR [FRAMES]');
	process.exit(2);
}
const server = await serve([webDir]);
const browser = await launchChromium();
try {
	const page = await browser.newPage();
	await page.goto(`${server.url}?bench=1&bench_frames=${frames}`);
	await page.waitForFunction(() => window.braxomel.bench || window.braxomel.messages.length > 1,
		{timeout: 0, polling: 100});
	const {bench, messages} = await page.evaluate(() => ({bench: braxomel.bench, messages: braxomel.messages}));
	console.log(messages.join('\n'));
	if (!bench) process.exitCode = 1;
	else console.log(`runs (µs a frame): ${bench.runs.map(r => r.toFixed(1)).join(' ')}`);
} finally {
	await browser.close();
	await server.close();
}
