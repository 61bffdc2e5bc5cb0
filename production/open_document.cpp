// Which window a stored document opens in, by its type.
#include "production/open_document.h"

#include "invoicing/fat_gir.h"
#include "production/maliyet_gir.h"
#include "platform/ui/forms.h"
// The production window joins this library in its own change; until it is here a production
// document has no window to open in.
#if __has_include("production/imalat_gir.h")
#include "production/imalat_gir.h"
#define VELMO_HAS_PRODUCTION_WINDOW 1
#endif

namespace {

template <class Window>
Window* SystemWindow(const char* name)
{
    return dynamic_cast<Window*>(Application->FindComponent(name));
}

}  // namespace

bool OpenStoredDocument(int ftp, const std::string& number)
{
    if (ftp <= 0)
        return false;
    if (ftp == 17 || ftp == 1 || ftp == 7) {
#ifdef VELMO_HAS_PRODUCTION_WINDOW
        if (auto* window = SystemWindow<TImalatGir>("ImalatGir")) {
            window->PendingEvNo = number;
            window->ShowModal();
            return true;
        }
#endif
        return false;
    }
    if (ftp == 9) {
        auto* window = SystemWindow<TMaliyetGir>("MaliyetGir");
        if (!window)
            return false;
        window->PendingEvNo = number;
        window->ShowModal();
        return true;
    }
    auto* window = SystemWindow<TFatGir>("FatGir");
    if (!window)
        return false;
    window->PendingEvNo = number;
    window->PendingEvType = ftp;
    window->ShowModal();
    return true;
}
