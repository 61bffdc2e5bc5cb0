// Keeping a typed edit's text (and its lookup history) between runs, in an INI file or in the
// settings store (our registry), without a window.
#pragma once

#include <optional>
#include <string>

#include "editctl/lookup_list.h"

namespace editctl {

enum TPersistenceLocation { plInifile, plRegistry };

struct TPersistence {
    bool Enable = false;
    TPersistenceLocation Location = plInifile;
    // The INI file (a relative name lives in the program's configuration folder; empty means
    // that folder's "velmo-fatura.INI"), or the settings key under the current user.
    std::string Key;
    std::string Section;  // INI section, or sub-key of Key
};

// The INI file a setting names.
std::string PersistenceIniPath(const TPersistence& persistence);

// Reads what was saved for the edit `name`: with lookup history on, the stored display and
// value entries are appended to the lookup lists; the answer is the saved window text (prefix
// and suffix included), or nothing when no entry was saved.
std::optional<std::string> LoadPersistedText(const TPersistence& persistence, const std::string& name,
                                             TLookupSettings* lookup);

// Writes the window text under the edit's name and, with lookup history on, "LOOKUPCOUNT",
// "LOOKUPDISPL"n and "LOOKUPVAL"n (n from 1).
void SavePersistedText(const TPersistence& persistence, const std::string& name, const std::string& windowText,
                       const TLookupSettings* lookup);

}  // namespace editctl
