// Tabs of a browser context of their own, for the browser tests: nothing
// kept from another test (its storage starts empty and goes with it),
// and its uncaught errors fail the test that opened it.
import assert from 'node:assert/strict';

// A tab of context (a browser, or a context of it) on address, among the
// suite's open tabs. viewport; touch: a touch screen of five fingers, as a
// phone or a tablet; before: run in each document before the page's own
// scripts.
export async function openPageIn(suite, context, address, {viewport = {width: 1000, height: 760}, touch = false,
	before = null} = {}) {
	const page = await context.newPage();
	suite.openPages.add(page);
	page.cdp = await page.createCDPSession();
	await page.setViewport({...viewport, isMobile: touch, hasTouch: touch});
	if (touch) await page.cdp.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 5});
	page.errors = [];
	page.on('pageerror', error => page.errors.push(error.message));
	if (before) await page.evaluateOnNewDocument(before);
	await page.goto(address);
	return page;
}

// A tab of a context of its own; permissions: the page's, as the browser
// grants them; the rest as openPageIn's.
export async function openOwnPage(suite, address, {permissions = [], ...options} = {}) {
	const context = await suite.browser.createBrowserContext();
	await context.overridePermissions(suite.server.url.slice(0, -1), permissions);
	const page = await openPageIn(suite, context, address, options);
	page.context = context;
	return page;
}

export async function closeOwnPage(suite, page) {
	const errors = page.errors;
	suite.openPages.delete(page);
	await page.context.close();
	assert.deepEqual(errors, [], 'the page had uncaught errors');
}
