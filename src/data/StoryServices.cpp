/*
 * Holds the storage of the story's global state, which starts zero or empty.
 */
#include "data/StoryServices.h"

#include <algorithm>
#include <map>
#include <utility>

int g_nGameEnd = 0;
int g_nGameEndValue = 0;
std::string g_strPendingPass;
std::vector<std::unique_ptr<CEventContent>> g_apEventContent;
std::vector<std::unique_ptr<CWorkContent>> g_apWorkContent;
