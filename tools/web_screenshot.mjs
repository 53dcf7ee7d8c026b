// The README's picture of the page (docs/web.png): Chromium at 1024 x 768,
// a game started by a click, the 24 x 24 well chosen, a few moves, and the
// whole page with the keys below the picture.
//   node tools/web_screenshot.mjs WEB_DIR OUT.png
import {launchChromium, serve} from '../tests/web/support.mjs';

const [webDir, out] = process.argv.slice(2);
if (!out) {
	console.error('usage: node tools/web_screenshot.mjs WEB_DIR OUT.png');
	process.exit(2);
}
const server = await serve([webDir]);
const browser = await launchChromium();
try {
	const page = await browser.newPage();
	await page.setViewport({width: 1024, height: 768});
	await page.goto(`${server.url}?clock=45296.5`);
	const frame = f => page.waitForFunction(n => window.braxomel.frame >= n, {timeout: 0, polling: 20}, f);
	await page.click('#stage');
	await frame(105);
	for (const key of ['ArrowRight', 'ArrowRight', 'ArrowRight', 'Enter']) await page.keyboard.press(key);
	await frame(200);
	for (const key of ['ArrowLeft', 'ArrowLeft', 'KeyX', 'Space', 'KeyS']) await page.keyboard.press(key);
	await frame(420);
	await page.screenshot({path: out, fullPage: true});
} finally {
	await browser.close();
	await server.close();
}
