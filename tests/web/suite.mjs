// The frame every browser test file shares: its arguments (WEB_DIR
// NATIVE_BRAXOMEL GOLDEN_DIR), a work folder gone after it, one server and
// one Chromium for all of its tests, and the tabs a test left open (one
// that failed half-way) closed after it.
import assert from 'node:assert/strict';
import {mkdirSync, rmSync} from 'node:fs';
import {basename, join, resolve} from 'node:path';
import {after, afterEach, before} from 'node:test';

import {launchChromium, serve, tempDir} from './support.mjs';

// file: the test file's import.meta.url. The server serves the page, then
// the work folder (unless serveWork is false), then the golden games.
export function browserSuite(file, {serveWork = true} = {}) {
	const name = basename(new URL(file).pathname);
	const [webDir, native, goldenDir] = process.argv.slice(2).map(path => path && resolve(path));
	if (!goldenDir) {
		console.error(`usage: node ${name} WEB_DIR NATIVE_BRAXOMEL GOLDEN_DIR`);
		process.exit(2);
	}
	const suite = {webDir, native, goldenDir, work: tempDir(name.replace(/\.mjs$/, '')), openPages: new Set(),
		server: null, browser: null};
	// A folder of the work's for one test (its downloads, a copy of the
	// page), gone with the rest.
	suite.folder = name => {
		const dir = join(suite.work, name);
		mkdirSync(dir);
		return dir;
	};
	// Closes a tab a test opened: its uncaught errors fail the test.
	suite.closePage = async page => {
		const errors = page.errors;
		suite.openPages.delete(page);
		await page.close();
		assert.deepEqual(errors, [], 'the page had uncaught errors');
	};
	before(async () => {
		suite.server = await serve(serveWork ? [webDir, suite.work, goldenDir] : [webDir, goldenDir]);
		suite.browser = await launchChromium();
	});
	afterEach(async () => {
		// (A test's own browser context may have taken its tabs with it.)
		for (const page of suite.openPages) await page.close().catch(() => {});
		suite.openPages.clear();
	});
	after(async () => {
		await suite.browser?.close();
		await suite.server?.close();
		rmSync(suite.work, {recursive: true, force: true});
	});
	return suite;
}
