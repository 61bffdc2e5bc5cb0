// Which window a stored document opens in, by its type.
#include "production/open_document.h"

#include "invoicing/fat_gir.h"
#include "production/imalat_gir.h"
#include "production/maliyet_gir.h"
#include "platform/ui/forms.h"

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
        auto* window = SystemWindow<TImalatGir>("ImalatGir");
        if (!window)
            return false;
        window->PendingEvNo = number;
        window->ShowModal();
        return true;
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
