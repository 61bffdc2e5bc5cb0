// Opening a stored document in its own entry window, as the stock card and the document
// browser do on a double click: the window is found by its instance name, given the pending
// number (and for invoices the type), and shown modally; it loads the document itself.
#pragma once

#include <string>

// Ftp 17, 1 and 7: the production window; 9: the cost-transfer window; any other type above
// 0: the invoice window with that type; 0 or below: nothing. True when a window was shown.
bool OpenStoredDocument(int ftp, const std::string& number);
