// Writes the manual page at build time: the hand-written page, with the
// entries of its OPTIONS and SETTINGS sections made from the table of
// options as --help's are, so that the page never falls behind the program.
//   braxomel_man_page PAGE.6 OUT.6
// PAGE.6 marks where the entries go with a line ".\" @options@" and one
// ".\" @settings@".
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "options.h"

namespace {

// Text as roff prints it: a backslash is roff's escape, and a plain '-'
// may print as a hyphen that cannot be typed back into a shell.
std::string Roff(std::string_view text) {
	std::string out;
	for (const char c : text) {
		if (c == '\\') out += "\\e";
		else if (c == '-') out += "\\-";
		else out += c;
	}
	// A line that starts with a dot or a quote would be a request.
	return !out.empty() && (out[0] == '.' || out[0] == '\'') ? "\\&" + out : out;
}

// An entry: its name in bold, its value's word in italics, then its help.
std::string Entry(const std::string& name, const char* value, const std::string& help) {
	std::string head = value ? ".BI \"" + Roff(name) + "\" \" " + Roff(value) + "\"" : ".B \"" + Roff(name) + "\"";
	return ".TP\n" + head + "\n" + Roff(help) + "\n";
}

std::string OptionEntries() {
	std::string text;
	for (const Option& option : Options())
		if (option.name) text += Entry(OptionName(option), option.value, OptionText(option));
	return text;
}

std::string SettingEntries() {
	std::string text;
	for (const Option& option : Options())
		if (option.setting) text += Entry(SettingName(option) + " =", SettingValue(option).c_str(), SettingText(option));
	return text;
}

}  // namespace

int main(int argc, char** argv) {
	if (argc != 3) {
		std::fprintf(stderr, "usage: braxomel_man_page PAGE.6 OUT.6\n");
		return 2;
	}
	const std::string optionsMark = ".\\\" @options@", settingsMark = ".\\\" @settings@";
	std::ifstream in(argv[1]);
	std::ostringstream page;
	int options = 0, settings = 0;
	for (std::string line; std::getline(in, line);) {
		if (line == optionsMark) {
			page << OptionEntries();
			options++;
		} else if (line == settingsMark) {
			page << SettingEntries();
			settings++;
		} else {
			page << line << '\n';
		}
	}
	if (!in.eof() || options != 1 || settings != 1) {
		std::fprintf(stderr, "braxomel_man_page: %s: %s\n", argv[1],
		             in.eof() ? "needs one @options@ line and one @settings@ line" : "cannot read it");
		return 1;
	}
	std::ofstream out(argv[2]);
	out << page.str();
	out.close();
	if (!out) {
		std::fprintf(stderr, "braxomel_man_page: cannot write %s\n", argv[2]);
		return 1;
	}
	return 0;
}
