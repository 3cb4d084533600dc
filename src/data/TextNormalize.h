// Loaded texts normalised to the ANSI code page: each text goes to UTF-16 and back,
// so that it holds only what the code page can show. Event-file records are
// normalised before they are compiled.
#pragma once

#include <string>

#include "data/TrigPart.h"

// Normalises a text in place; an empty text is left alone.
void NormalizeCodePage(std::string& text);
void NormalizeCodePageStr(std::string& text);

// Every parameter, then the text.
void NormalizeTrigObject(CTrigObject& object);
// The name; the two arguments only for an attribute test, a talk, a switch test and
// a parameter change (whose texts are shown or compared as texts).
void NormalizeTrigFunction(CTrigFunction& function);
// The name, every test and action, and the record argument.
void NormalizeTrigPart(CTrigPartEvent& part);
