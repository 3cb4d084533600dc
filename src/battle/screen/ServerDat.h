// The battle's settings in "Server.dat" beside the program: read at the moment of
// use (a changed file counts at once), never written.
#pragma once

// The section's key as a number, or the default when the key is missing.
int GetServerDatInt(const char* section, const char* key, int def);
