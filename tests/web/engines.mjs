// The three engines a phone's browser may be, behind one small interface
// for the suites that run in each: Chromium and Firefox through
// puppeteer-core (Firefox over WebDriver BiDi), WebKitGTK through classic
// WebDriver (webdriver.mjs). A browser gives tabs; a tab goes to an
// address, evaluates a function in the page, presses keys, moves a mouse or
// a finger, and takes a screenshot. What an engine's driver cannot do is
// said in `cannot`, so that a suite says so too instead of failing.
import {launchChromium, launchFirefox} from './support.mjs';
import {launchWebKit} from './webdriver.mjs';

export const kEngines = ['chromium', 'firefox', 'webkit'];

// What each engine's driver cannot give a page, by the name a suite asks.
export const kCannot = {
	chromium: {},
	firefox: {},
	// WebKitWebDriver takes pointer actions of the touch type, and the page
	// gets a mouse's pointer events from them (pointerType "mouse", no touch
	// events), on a browser that says it has no touch screen.
	webkit: {touch: 'WebKitWebDriver gives touch actions to the page as a mouse\'s'},
};

// A puppeteer page as a tab of this interface.
class PuppeteerTab {
	constructor(page) {
		this.page = page;
		this.errors = [];
		page.on('pageerror', error => this.errors.push(error.message));
	}
	setViewport(viewport, touch) {
		return this.page.setViewport({...viewport, isMobile: touch, hasTouch: touch});
	}
	goto(url) { return this.page.goto(url); }
	reload() { return this.page.reload(); }
	evaluate(fn, ...args) { return this.page.evaluate(fn, ...args); }
	async press(...names) {
		for (const name of names) {
			const keys = [name].flat();
			for (const key of keys) await this.page.keyboard.down(key);
			for (const key of keys.slice().reverse()) await this.page.keyboard.up(key);
		}
	}
	async pointer(kind, steps) {
		if (kind === 'mouse') {
			for (const s of steps) {
				if (s.down) await this.page.mouse.down();
				else if (s.up) await this.page.mouse.up();
				else await this.page.mouse.move(s.x, s.y);
			}
			return;
		}
		let at = null, finger = null;
		for (const s of steps) {
			if (s.down) finger = await this.page.touchscreen.touchStart(at.x, at.y);
			else if (s.up) await finger.end();
			else if (finger) await finger.move(s.x, s.y);
			else at = s;
		}
	}
	screenshot() { return this.page.screenshot(); }
	close() { return this.page.close(); }
}

// A browser of the engine; timeout: the longest any one command may take.
export async function launchEngine(engine, {timeout}) {
	if (engine === 'webkit') return launchWebKit({timeout});
	const browser = engine === 'firefox' ? await launchFirefox({timeout}) : await launchChromium();
	return {
		engine,
		// A tab in a browser context of its own (its own storage) on a
		// screen of the viewport's size, a touch screen if touch.
		async newTab({viewport = {width: 1000, height: 760}, touch = false} = {}) {
			const context = await browser.createBrowserContext();
			const tab = new PuppeteerTab(await context.newPage());
			const close = tab.close.bind(tab);
			tab.close = async () => {
				await close();
				await context.close();
			};
			await tab.setViewport(viewport, touch);
			return tab;
		},
		close: () => browser.close(),
	};
}

// ---- What suites do with a tab, the same in every engine ----------------

// Waits until fn(arg), evaluated in the page every 20 ms, is true; fails
// after timeout ms with what.
export async function waitFor(tab, fn, arg, {timeout, what = String(fn)}) {
	const ok = await tab.evaluate(async (source, a, ms) => {
		const f = (0, eval)(`(${source})`);
		for (const end = performance.now() + ms; performance.now() < end;) {
			if (await f(a)) return true;
			await new Promise(resolve => setTimeout(resolve, 20));
		}
		return false;
	}, String(fn), arg ?? null, timeout);
	if (!ok) throw new Error(`gave up waiting for ${what}`);
}

// The centre of an element in the viewport, or a point of it (fx, fy from
// 0 to 1), scrolled into view first.
export function spot(tab, selector, fx = 0.5, fy = 0.5) {
	return tab.evaluate((s, f) => {
		const e = document.querySelector(s);
		if (!e) throw new Error(`no ${s} on the page`);
		e.scrollIntoView({block: 'nearest', inline: 'nearest'});
		const r = e.getBoundingClientRect();
		return {x: r.left + r.width * f[0], y: r.top + r.height * f[1]};
	}, selector, [fx, fy]);
}

// Until the page is laid out (its settings and kept games filled in, which
// moves what is below them, as late as a busy machine answers) and the
// element stays where it is for two frames with its point on top of
// everything: the page lays itself out again as it starts (the bar and the
// notes fill in), and a click aimed before that lands elsewhere.
async function settled(tab, selector, fx = 0.5, fy = 0.5) {
	await waitFor(tab, async ([s, f]) => {
		const e = document.querySelector(s);
		if (!e || (window.braxomel && !window.braxomel.laidOut)) return false;
		e.scrollIntoView({block: 'nearest', inline: 'nearest'});
		const before = JSON.stringify(e.getBoundingClientRect());
		for (let i = 0; i < 2; i++) await new Promise(resolve => requestAnimationFrame(resolve));
		const r = e.getBoundingClientRect();
		const top = document.elementFromPoint(r.left + r.width * f[0], r.top + r.height * f[1]);
		return JSON.stringify(r) === before && top !== null && (e === top || e.contains(top));
	}, [selector, [fx, fy]], {timeout: 60000, what: `${selector} to stay in place, on top`});
	return spot(tab, selector, fx, fy);
}

export async function click(tab, selector) {
	const at = await settled(tab, selector);
	await tab.pointer('mouse', [at, {down: true}, {up: true}]);
}

export async function tap(tab, selector, fx, fy) {
	const at = await settled(tab, selector, fx, fy);
	await tab.pointer('touch', [at, {down: true}, {up: true}]);
}
