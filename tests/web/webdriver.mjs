// A small client of classic (HTTP) WebDriver, for WebKitGTK's
// WebKitWebDriver: what the browser tests need of a tab (navigation, a
// script evaluated in the page, keys, pointer actions, screenshots), behind
// the same few calls as engines.mjs gives puppeteer's pages. WebKitGTK's
// browser is a GTK program: it gets an X server of its own (Xvfb), which
// goes with it.
import {spawn} from 'node:child_process';
import {request as httpRequest} from 'node:http';
import {createServer} from 'node:net';

// An X server on a free display, which it names itself; resolves to
// {display, close}.
async function startXvfb() {
	// -noreset: by default the server starts over whenever its last client
	// leaves (a tab's browser, between two tabs), and turns away whoever
	// connects meanwhile.
	const child = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp', '-noreset'],
		{stdio: ['ignore', 'ignore', 'pipe', 'pipe']});
	const number = await new Promise((resolve, reject) => {
		let text = '', said = '';
		child.stdio[3].on('data', d => {
			text += d;
			if (text.includes('\n')) resolve(text.trim());
		});
		child.stderr.on('data', d => { said += d; });
		child.on('exit', code => reject(new Error(`Xvfb ended (${code}): ${said}`)));
	});
	return {display: `:${number}`, close: () => child.kill()};
}

// A port free on the loopback address just now.
function freePort() {
	return new Promise((resolve, reject) => {
		const server = createServer();
		server.on('error', reject);
		server.listen(0, '127.0.0.1', () => {
			const {port} = server.address();
			server.close(() => resolve(port));
		});
	});
}

// The WebDriver keys of the names puppeteer gives (KeyboardEvent.code or
// .key); a single character is itself.
const kKeys = {Enter: '\uE007', Escape: '\uE00C', Tab: '\uE004', Backspace: '\uE003', Space: ' ',
	ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015', Shift: '\uE008',
	Control: '\uE009', Alt: '\uE00A', Comma: ',', Period: '.', F12: '\uE03C', Pause: '\uE00B'};
export function webDriverKey(name) {
	if (name in kKeys) return kKeys[name];
	const letter = /^Key([A-Z])$/.exec(name) || /^Digit([0-9])$/.exec(name);
	if (letter) return letter[1].toLowerCase();
	if ([...name].length === 1) return name;
	throw new Error(`no WebDriver key for ${name}`);
}

// WebKitWebDriver with one session of WebKitGTK's browser; resolves to a
// browser with newTab and close. timeout: the longest a wait in the page
// may take.
export async function launchWebKit({timeout}) {
	const x = await startXvfb();
	let driver;
	try {
		const port = await freePort();
		driver = spawn('WebKitWebDriver', [`--port=${port}`], {env: {...process.env, DISPLAY: x.display}, stdio: 'inherit'});
		let ended = null;
		driver.on('exit', code => { ended = code; });
		const base = `http://127.0.0.1:${port}`;
		// (node:http: fetch gives up on an answer after five minutes, and a
		// wait in the page may take that long on a loaded machine.)
		const send = (method, path, body) => new Promise((resolve, reject) => {
			const request = httpRequest(base + path, {method, headers: {'Content-Type': 'application/json'}}, response => {
				const chunks = [];
				response.on('data', chunk => chunks.push(chunk));
				response.on('end', () => {
					const value = JSON.parse(Buffer.concat(chunks).toString() || '{}').value;
					if (response.statusCode === 200) resolve(value);
					else reject(new Error(`${method} ${path}: ${value?.error}: ${value?.message}`));
				});
			});
			request.on('error', reject);
			request.end(body === undefined ? undefined : JSON.stringify(body));
		});
		// Ready once it answers.
		for (;;) {
			try {
				await send('GET', '/status');
				break;
			} catch (error) {
				if (ended !== null) throw new Error(`WebKitWebDriver ended (${ended}) before it was ready`);
				await new Promise(resolve => setTimeout(resolve, 50));
			}
		}
		return {
			engine: 'webkit',
			async newTab({viewport = {width: 1000, height: 760}} = {}) {
				const session = await send('POST', '/session', {capabilities: {alwaysMatch: {
					'webkitgtk:browserOptions': {args: ['--automation']}, timeouts: {script: 2 * timeout, pageLoad: timeout}}}});
				const tab = new WebDriverTab(send, `/session/${session.sessionId}`, session.capabilities);
				await tab.setViewport(viewport);
				return tab;
			},
			async close() {
				driver.kill();
				x.close();
			},
		};
	} catch (error) {
		driver?.kill();
		x.close();
		throw error;
	}
}

// One session: one tab of the browser.
class WebDriverTab {
	constructor(send, path, capabilities) {
		this.send = (method, rest, body) => send(method, path + rest, body);
		this.capabilities = capabilities;
		this.errors = [];
	}
	// The window made as large as the viewport wanted plus its own frame
	// (no touch screen: the driver has none to give).
	async setViewport({width, height}) {
		const inner = await this.evaluate(() => [innerWidth, innerHeight, outerWidth, outerHeight]);
		await this.send('POST', '/window/rect', {width: width + inner[2] - inner[0], height: height + inner[3] - inner[1]});
	}
	goto(url) { return this.send('POST', '/url', {url}); }
	reload() { return this.send('POST', '/refresh', {}); }
	// fn's value in the page, its arguments passed as JSON; a promise is
	// waited for.
	evaluate(fn, ...args) {
		return this.send('POST', '/execute/sync', {script: `return (${fn}).apply(null, arguments);`, args});
	}
	// Keys pressed and let go in turn; a name in a list is held while the
	// rest are pressed (['Shift', 'KeyZ']).
	press(...names) {
		const actions = [];
		for (const name of names) {
			const keys = [name].flat().map(webDriverKey);
			for (const key of keys) actions.push({type: 'keyDown', value: key});
			for (const key of keys.slice().reverse()) actions.push({type: 'keyUp', value: key});
		}
		return this.send('POST', '/actions', {actions: [{type: 'key', id: 'keyboard', actions}]});
	}
	// One pointer's actions at points of the viewport: kind 'mouse' or
	// 'touch'; steps {x, y} (a move), {down: true} or {up: true}.
	pointer(kind, steps) {
		const actions = steps.map(s => s.down ? {type: 'pointerDown', button: 0} : s.up ? {type: 'pointerUp', button: 0}
			: {type: 'pointerMove', x: Math.round(s.x), y: Math.round(s.y), duration: 0});
		return this.send('POST', '/actions', {actions: [{type: 'pointer', id: kind, parameters: {pointerType: kind}, actions}]});
	}
	async screenshot() { return Buffer.from(await this.send('GET', '/screenshot'), 'base64'); }
	// The page's uncaught errors, as its own handler said them (WebDriver
	// has no way to hear them), go into errors as the tab closes.
	async close() {
		const said = await this.evaluate(() => (window.braxomel ? braxomel.messages : [])).catch(() => []);
		this.errors.push(...said.filter(line => line.startsWith('braxomel: stopped: ')));
		await this.send('DELETE', '');
	}
}
