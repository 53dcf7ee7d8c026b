// Tabs of a browser context of their own, for the browser tests: nothing
// kept from another test (its storage starts empty and goes with it),
// and its uncaught errors fail the test that opened it.
import assert from 'node:assert/strict';

// viewport; touch: a touch screen of five fingers, as a phone or a
// tablet; permissions: the page's, as the browser grants them; before:
// run in each document before the page's own scripts.
export async function openOwnPage(suite, address, {viewport = {width: 1000, height: 760}, touch = false,
	permissions = [], before = null} = {}) {
	const context = await suite.browser.createBrowserContext();
	await context.overridePermissions(suite.server.url.slice(0, -1), permissions);
	const page = await context.newPage();
	page.context = context;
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

export async function closeOwnPage(suite, page) {
	const errors = page.errors;
	suite.openPages.delete(page);
	await page.context.close();
	assert.deepEqual(errors, [], 'the page had uncaught errors');
}
