// Layout of the splash window.
#include "app/splash.h"

// A borderless 200 by 230 window with no border icons, centred on the screen.
void TSplashForm::CreateLayout() {
    Name = "SplashForm";
    SetCaption("");
    SetBorderStyle(bsNone);
    SetBorderIcons({});
    SetPosition(poScreenCenter);
    SetWidth(200);
    SetHeight(230);

    Panel1 = new TPanel(this);
    Panel1->Name = "Panel1";
    Panel1->SetParent(this);
    // The white panel fills the window, and every other control sits on it.
    Panel1->SetAlign(alClient);
    Panel1->SetCaption("");
    Panel1->SetColor(clWhite);

    Image1 = new TImage(this);
    Image1->Name = "Image1";
    // The picture area is empty until the constructor loads the resource, which it can do only
    // after this layout has made Image1.
    Image1->SetParent(Panel1);
    Image1->SetBounds(50, 12, 100, 100);
    Image1->SetStretch(true);
    Image1->SetProportional(true);
    // Stretch with Proportional scales the picture to fit 100 by 100 without distortion, and
    // Center keeps it in the middle.
    Image1->SetCenter(true);

    Label1 = new TLabel(this);
    Label1->Name = "Label1";
    Label1->SetParent(Panel1);
    // AutoSize off keeps the 192-wide bounds, so taCenter centres the title across the window.
    Label1->SetAutoSize(false);
    Label1->SetAlignment(taCenter);
    Label1->SetBounds(4, 124, 192, 28);
    Label1->Font().SetName("DejaVu Serif");
    Label1->Font().SetSize(12);
    Label1->Font().SetStyle({fsBold, fsItalic});
    Label1->SetCaption("VELMO Fatura Stok");

    Bevel1 = new TBevel(this);
    Bevel1->Name = "Bevel1";
    Bevel1->SetParent(Panel1);
    Bevel1->SetBounds(10, 160, 180, 4);
    Bevel1->SetShape(bsTopLine);

    Label2 = new TLabel(this);
    Label2->Name = "Label2";
    Label2->SetParent(Panel1);
    Label2->SetAutoSize(false);
    // Word wrap with a 40-pixel height lets the status text take two lines inside the 192 width.
    Label2->SetWordWrap(true);
    Label2->SetAlignment(taCenter);
    Label2->SetBounds(4, 176, 192, 40);
    Label2->SetCaption("Sistem Bilgileri Kontrol Ediliyor");
}
