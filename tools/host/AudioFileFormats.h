#pragma once
// Which audio file formats the libsndfile this program was built with knows,
// by file name extension.
#include <string>

typedef struct sf_private_tag SNDFILE;

// The lower-case extension without its dot ("" when there is none).
std::string lowerExtension(const std::string& path);

// The libsndfile container for an extension and its name, or 0.
int majorFormatFor(const std::string& extension, std::string& name);

// For an extension of a format that needs a codec library this build was made
// without (FLAC, Ogg, Opus, MP3), a sentence saying so and what to use
// instead; "" otherwise.
std::string missingCodecNote(const std::string& extension);

// libsndfile's message for the last error on a file (or on opening, for
// null), on one line: on Windows the system's text ends in a line break.
std::string audioFileError(SNDFILE* file);
std::string audioFileError(int errorNumber);
