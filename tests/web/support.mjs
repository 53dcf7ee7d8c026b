// What the browser edition's tests and tools share: a static server on the
// loopback address, Debian's Chromium and Firefox driven by puppeteer-core, the native
// program, and the pictures' own formats (indexed PNG, the frame digest).
import {execFile} from 'node:child_process';
import {createReadStream, mkdtempSync, rmSync, statSync} from 'node:fs';
import {createServer} from 'node:http';
import {tmpdir} from 'node:os';
import {delimiter, extname, join, normalize, sep} from 'node:path';
import {inflateSync} from 'node:zlib';
import puppeteer from 'puppeteer-core';

const kTypes = {
	'.html': 'text/html; charset=utf-8',
	'.js': 'text/javascript',
	'.wasm': 'application/wasm',
	'.txt': 'text/plain; charset=utf-8',
	'.png': 'image/png',
};

// Serves the files of the directories (the first that has a path wins) on
// 127.0.0.1; resolves to {url, close}.
export function serve(roots) {
	const server = createServer((request, response) => {
		const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
		const relative = path === '/' ? 'index.html' : path.slice(1);
		for (const root of roots) {
			const file = join(root, relative);
			if (!file.startsWith(root + sep) && file !== root) continue;
			let info;
			try {
				info = statSync(file);
			} catch {
				continue;
			}
			if (!info.isFile()) continue;
			response.writeHead(200, {'Content-Type': kTypes[extname(file)] || 'application/octet-stream',
				'Content-Length': info.size, 'Cache-Control': 'no-store'});
			createReadStream(file).pipe(response);
			return;
		}
		response.writeHead(404, {'Content-Type': 'text/plain'});
		response.end('not found\n');
	});
	return new Promise((resolve, reject) => {
		server.on('error', reject);
		server.listen(0, '127.0.0.1', () => {
			const {port} = server.address();
			// Closed, it answers nothing more, on a connection kept open too.
			const close = () => new Promise(done => {
				server.close(done);
				server.closeAllConnections();
			});
			resolve({url: `http://127.0.0.1:${port}/`, close});
		});
	});
}

// The first of the programs' names found on PATH.
function programPath(names) {
	for (const dir of (process.env.PATH || '').split(delimiter)) {
		for (const name of names) {
			try {
				if (statSync(join(dir, name)).isFile()) return join(dir, name);
			} catch {}
		}
	}
	throw new Error(`none of ${names.join(', ')} is on PATH: install Debian's ${names[0]}`);
}

// Debian's Chromium: BRAXOMEL_CHROMIUM, or chromium on PATH.
export function chromiumPath() {
	return process.env.BRAXOMEL_CHROMIUM || programPath(['chromium', 'chromium-browser']);
}

// A headless Chromium with a profile of its own, which goes with it.
export async function launchChromium() {
	const profile = mkdtempSync(join(tmpdir(), 'braxomel-chromium-'));
	const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
		'--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
	if (process.getuid?.() === 0) args.push('--no-sandbox');
	let browser;
	try {
		browser = await puppeteer.launch({executablePath: chromiumPath(), headless: true, args,
			userDataDir: profile, protocolTimeout: 600000});
	} catch (error) {
		rmSync(profile, {recursive: true, force: true});
		throw error;
	}
	const close = browser.close.bind(browser);
	browser.close = async () => {
		await close();
		rmSync(profile, {recursive: true, force: true});
	};
	return browser;
}

// Debian's Firefox ESR: BRAXOMEL_FIREFOX, or firefox-esr on PATH; headless,
// driven over WebDriver BiDi, with a profile puppeteer makes and removes. It
// says it has a touch screen of five fingers, as a tablet with a keyboard
// would, so that the page shows its touch keys and takes touches.
export function launchFirefox({timeout}) {
	return puppeteer.launch({browser: 'firefox', executablePath: process.env.BRAXOMEL_FIREFOX || programPath(['firefox-esr', 'firefox']),
		headless: true, protocolTimeout: 2 * timeout,
		extraPrefsFirefox: {'dom.w3c_touch_events.enabled': 1, 'dom.maxtouchpoints.testing.value': 5}});
}

// Lets the page save its downloads into dir.
export async function downloadsTo(page, dir) {
	const session = await page.createCDPSession();
	await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: dir});
}

// Runs the native program; resolves to {status, stdout, stderr}.
export function runNative(binary, args) {
	return new Promise(resolve => {
		execFile(binary, args, {maxBuffer: 64 << 20}, (error, stdout, stderr) => {
			const status = error ? (typeof error.code === 'number' ? error.code : -1) : 0;
			resolve({status, stdout, stderr});
		});
	});
}

// FNV-1a (64 bits) over the indices, then the palette's 6-bit components:
// the digest --frame-digests writes, as 16 hexadecimal digits.
export function pictureDigest(pixels, palette) {
	let hash = 0xcbf29ce484222325n;
	const prime = 0x100000001b3n, mask = (1n << 64n) - 1n;
	for (const bytes of [pixels, palette])
		for (const byte of bytes) hash = ((hash ^ BigInt(byte)) * prime) & mask;
	return hash.toString(16).padStart(16, '0');
}

// An 8-bit PNG, indexed, RGB or RGBA (what the program and the browsers'
// screenshots write): {width, height, channels, pixels (channels bytes a
// pixel), palette (8-bit RGB, indexed only), shape (its pHYs: pixels a unit
// across and down, and the unit; null without)}; throws on anything else.
export function decodePng(bytes) {
	const signature = [137, 80, 78, 71, 13, 10, 26, 10];
	if (!signature.every((b, i) => bytes[i] === b)) throw new Error('not a PNG');
	let at = 8, header = null, palette = null, shape = null;
	const data = [];
	while (at < bytes.length) {
		const length = bytes.readUInt32BE(at);
		const type = bytes.toString('latin1', at + 4, at + 8);
		const body = bytes.subarray(at + 8, at + 8 + length);
		if (type === 'IHDR') header = {width: body.readUInt32BE(0), height: body.readUInt32BE(4), depth: body[8], colour: body[9], interlace: body[12]};
		else if (type === 'PLTE') palette = Uint8Array.from(body);
		else if (type === 'pHYs') shape = {across: body.readUInt32BE(0), down: body.readUInt32BE(4), unit: body[8]};
		else if (type === 'IDAT') data.push(body);
		at += 12 + length;
		if (type === 'IEND') break;
	}
	const channels = {3: 1, 2: 3, 6: 4}[header?.colour];
	if (!header || header.depth !== 8 || !channels || header.interlace || (channels === 1 && !palette))
		throw new Error('not an 8-bit indexed, RGB or RGBA PNG');
	const {width, height} = header, row = width * channels;
	const raw = inflateSync(Buffer.concat(data));
	const pixels = new Uint8Array(row * height);
	for (let y = 0; y < height; y++) {
		const filter = raw[y * (row + 1)];
		for (let x = 0; x < row; x++) {
			const v = raw[y * (row + 1) + 1 + x];
			const left = x >= channels ? pixels[y * row + x - channels] : 0;
			const up = y > 0 ? pixels[(y - 1) * row + x] : 0;
			const corner = x >= channels && y > 0 ? pixels[(y - 1) * row + x - channels] : 0;
			let predicted = 0;
			if (filter === 1) predicted = left;
			else if (filter === 2) predicted = up;
			else if (filter === 3) predicted = (left + up) >> 1;
			else if (filter === 4) {
				const p = left + up - corner, pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - corner);
				predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
			} else if (filter !== 0) throw new Error(`row ${y}: unknown filter ${filter}`);
			pixels[y * row + x] = (v + predicted) & 255;
		}
	}
	return {width, height, channels, pixels, palette, shape};
}

// An 8-bit indexed PNG (the program's pictures), as decodePng gives it.
export function decodeIndexedPng(bytes) {
	const png = decodePng(bytes);
	if (png.channels !== 1) throw new Error('not an 8-bit indexed PNG');
	return png;
}

// The 6-bit colour table widened as the PNG palette holds it.
export function widenPalette(palette) {
	return Uint8Array.from(palette, v => (v << 2) | (v >> 4));
}

export function tempDir(name) {
	return mkdtempSync(join(tmpdir(), `braxomel-${name}-`));
}
