// Links that play: a recording inside the fragment of the page's address,
// "#r=" and then the base64url text (without padding) of the recording
// compressed as raw DEFLATE. The page reads a link with the browser's own
// inflater, never past 16 MiB, and says what is wrong with a bad one in the
// program's words; it makes its links with the program's own encoder
// (braxomel_link_fragment), so they are the ones `braxomel --link` makes.
// Emscripten puts this after its own code, before page.js.

var BraxomelLink = (function() {
	'use strict';

	var kMark = '#r=';
	var kMaxText = 16 << 20;
	var kLetters = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';

	function bad(why) {
		return new Error('bad link: ' + why);
	}

	function fromBase64Url(text) {
		var bytes = new Uint8Array(Math.floor(text.length * 3 / 4));
		var buffer = 0, filled = 0, at = 0;
		for (var i = 0; i < text.length; i++) {
			var value = kLetters.indexOf(text[i]);
			if (value < 0) {
				var code = text.charCodeAt(i);
				var shown = code >= 0x20 && code < 0x7f ? '"' + text[i] + '"' :
					'a byte ' + new TextEncoder().encode(text.slice(i, i + 2))[0];
				throw bad(shown + ' at character ' + (i + 1) + ' after ' + kMark + ' is not base64url');
			}
			buffer = ((buffer << 6) | value) & 0xffff;
			filled += 6;
			if (filled >= 8) {
				filled -= 8;
				bytes[at++] = (buffer >> filled) & 0xff;
			}
		}
		// One letter alone holds 6 bits, less than the byte it began.
		if (filled === 6) throw bad('it is cut short');
		return bytes;
	}

	// The browser's inflater, read as it goes: past the limit it is stopped.
	// What went wrong is told apart as zlib tells it natively: input that
	// ends before the data does, input after its end, anything else.
	function inflate(bytes) {
		if (typeof DecompressionStream === 'undefined')
			return Promise.reject(new Error('this browser cannot read links: it has no DecompressionStream'));
		var stream = new DecompressionStream('deflate-raw');
		var writer = stream.writable.getWriter(), reader = stream.readable.getReader();
		var closing = false, tooLarge = false;
		var written = writer.write(bytes).then(function() {
			closing = true;
			return writer.close();
		});
		written.catch(function() {});
		var parts = [], total = 0;
		function read() {
			return reader.read().then(function(part) {
				if (part.done) return;
				total += part.value.length;
				if (total > kMaxText) {
					tooLarge = true;
					reader.cancel().catch(function() {});
					throw bad('its recording inflates past ' + (kMaxText >> 20) + ' MiB');
				}
				parts.push(part.value);
				return read();
			});
		}
		return read().then(function() { return written; }).then(function() {
			var text = new Uint8Array(total), at = 0;
			parts.forEach(function(part) {
				text.set(part, at);
				at += part.length;
			});
			return text;
		}, function(error) {
			if (tooLarge) throw bad('its recording inflates past ' + (kMaxText >> 20) + ' MiB');
			if (closing) throw bad('it is cut short');
			var message = String(error && error.message || error);
			if (/junk/i.test(message)) throw bad('it goes on past the end of its recording\'s DEFLATE data');
			throw bad('its recording is not DEFLATE data');
		});
	}

	return {
		// Whether the address's fragment is a link.
		isLink: function(hash) { return hash.indexOf(kMark) >= 0; },
		// The recording the fragment holds: a promise of its bytes, or of an
		// Error that says what is wrong, as the program says it.
		read: function(hash) {
			var text = hash.slice(hash.indexOf(kMark) + kMark.length);
			if (!text) return Promise.reject(bad('it holds no recording after ' + kMark));
			try {
				return inflate(fromBase64Url(text));
			} catch (error) {
				return Promise.reject(error);
			}
		},
		// The link to base with the recording in its fragment, made by the
		// program's encoder in module (an instance of the program).
		make: function(module, base, text) {
			var bytes = new TextEncoder().encode(text);
			var at = module._malloc(bytes.length + 1);
			module.HEAPU8.set(bytes, at);
			var fragment = module.ccall('braxomel_link_fragment', 'string', ['number', 'number'], [at, bytes.length]);
			module._free(at);
			return base + fragment;
		},
	};
})();
