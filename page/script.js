// The address's script: a file beside the page (script=NAME), fetched as
// the page loads, or a link's recording in the fragment. A script's name
// is a plain file name, resolved beside the page: no folder, no scheme, no
// other host, nothing a backslash or an escape could turn into one.

var BraxomelScript = (function() {
	'use strict';

	// A name as messages show it: a very long one is cut.
	function named(name) {
		return name.length <= 80 ? name : name.slice(0, 60) + '\u2026 (' + name.length + ' characters)';
	}

	function checkName(name) {
		if (!/^[A-Za-z0-9_][A-Za-z0-9_.+-]*$/.test(name) || /^\.+$/.test(name)) return null;
		var url = new URL(name, location.href);
		var folder = location.pathname.slice(0, location.pathname.lastIndexOf('/') + 1);
		if (url.origin !== location.origin || url.pathname !== folder + name || url.search || url.hash) return null;
		return url.href;
	}

	function fetchScript(name) {
		var url = checkName(name), cannot = 'cannot read ' + named(name) + ': ';
		if (!url) return Promise.reject(new Error(cannot + 'not the name of a file beside the page'));
		return fetch(url, {credentials: 'same-origin', redirect: 'error'}).then(function(response) {
			if (!response.ok) throw new Error(cannot + response.status + ' ' + response.statusText);
			return response.arrayBuffer();
		}, function(error) {
			throw new Error(cannot + error.message);
		}).then(function(bytes) { return {name: name, bytes: new Uint8Array(bytes)}; });
	}

	// The address's script: {name (as messages show it), script}, or null
	// for none. A file's script is a promise of {name, bytes}, said when a
	// run takes it; a link's is {link}, the fragment that the program reads
	// as --script's value, as natively.
	function of(params, hash) {
		if (BraxomelLink.isLink(hash)) return {name: 'the link\'s recording', script: {link: hash}};
		if (!params.has('script')) return null;
		var script = fetchScript(params.get('script'));
		script.catch(function() {});
		return {name: named(params.get('script')), script: script};
	}

	return {of: of};
})();
