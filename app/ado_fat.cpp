// The data module's own behaviour: the number formats and the users filter.
#include "app/ado_fat.h"

#include "app/user_rights.h"

TDM* DM = nullptr;

namespace {

std::vector<std::function<void(TDM&)>>& PendingBindings() {
    static std::vector<std::function<void(TDM&)>> bindings;
    return bindings;
}

}  // namespace

void WhenDataModuleExists(std::function<void(TDM&)> bind) {
    if (DM)
        bind(*DM);
    else
        PendingBindings().push_back(std::move(bind));
}

TDbReadOnlyQuery* NewDataModuleQuery(TComponent* owner, const std::string& name,
                                     std::initializer_list<const char*> lines) {
    auto* query = new TDbReadOnlyQuery(owner);
    query->Name = name;
    for (const char* line : lines)
        query->SQL.Add(line);
    WhenDataModuleExists([query](TDM& dm) { query->SetConnection(dm.ADOC1); });
    return query;
}

TDM::TDM(TComponent* AOwner) : TDataModule(AOwner) {
    CreateLayout();
    // The global instance is set by CreateForm only after the constructor; the windows made
    // before the module wait for it here.
    DM = this;
    auto pending = std::move(PendingBindings());
    PendingBindings().clear();
    for (auto& bind : pending)
        bind(*this);
}

void TDM::SetDecimals(int priceDecimals, int quantityDecimals) {
    KsTutar = ClampNumFormatIndex(priceDecimals);
    KsMiktar = ClampNumFormatIndex(quantityDecimals);
}

void TDM::DataModuleCreate(TObject*) {
    std::string format = "###,###,###,###,##0";
    NumFormats[0] = format;
    format += ".";
    for (std::size_t decimals = 1; decimals < NumFormats.size(); ++decimals) {
        format += "0";
        NumFormats[decimals] = format;
    }
}

void TDM::TblPerFilterRecord(TDataSet*, bool& Accept) { Accept = TblPerUser_Name->AsString() == LoginName; }
