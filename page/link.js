// Links that play: a recording inside the fragment of the page's address,
// "#r=" and then the base64url text (without padding) of the recording
// compressed as raw DEFLATE. The program makes them (braxomel_link_fragment)
// and reads them (script.js gives the fragment to --script), so they are
// the ones `braxomel --link` makes and plays, with the same messages; the
// page shares them.

var BraxomelLink = (function() {
	'use strict';

	var kMark = '#r=';

	var element = function(id) { return document.getElementById(id); };

	function make(module, text) {
		var bytes = new TextEncoder().encode(text);
		var at = module._malloc(bytes.length + 1);
		module.HEAPU8.set(bytes, at);
		var fragment = module.ccall('braxomel_link_fragment', 'string', ['number', 'number'], [at, bytes.length]);
		module._free(at);
		return location.href.split('#')[0].split('?')[0] + fragment;
	}

	return {
		// Whether the address's fragment is a link.
		isLink: function(hash) { return hash.indexOf(kMark) >= 0; },
		// The link to this page that plays a recording, made by the
		// program's encoder in module (an instance of the program that is
		// not running).
		make: make,
		// Copies the link that plays the recording, or shows it where the
		// browser does not let the page copy: a promise of the link, or of
		// null when none could be made (which is said).
		share: function(module, text, say) {
			var shown = element('shared'), note = element('shared-note'), field = element('shared-link');
			var address;
			try {
				address = make(module, text);
			} catch (error) {
				say('braxomel: cannot make the link: ' + (error && error.message || error));
				return Promise.resolve(null);
			}
			var size = ' (' + address.length.toLocaleString('en') + ' characters)';
			// The engine's own words for a refusal are long and say little
			// (WebKit's name the platform and the context): ours say what to do.
			var canCopy = navigator.clipboard && navigator.clipboard.writeText;
			var copy = canCopy ? navigator.clipboard.writeText(address) : Promise.reject(null);
			return copy.then(function() {
				note.textContent = 'Copied the link to this game' + size + ': paste it to share the game. Opened, it replays it.';
				field.hidden = true;
			}, function() {
				note.textContent = (canCopy ? 'The browser did not let the page copy the link' :
					'This browser lets no page copy') + ': copy the link from here' + size + '.';
				field.hidden = false;
				field.value = address;
			}).then(function() {
				shown.hidden = false;
				if (!field.hidden) field.select();
				return address;
			});
		},
	};
})();
