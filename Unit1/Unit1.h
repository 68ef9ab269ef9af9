// The main form: two labelled edits, a button and two memos.
#pragma once

#include "Controls.h"
#include "FormReader.h"
#include "Forms.h"
#include "XMLDoc.h"

class TForm1 : public TForm
{
public:
    // Published: the form description creates these and binds them by name.
    TXMLDocument* XMLDocument1 = nullptr;
    TEdit* Edit1 = nullptr;
    TBitBtn* BitBtn1 = nullptr;
    TMemo* Memo1 = nullptr;
    TMemo* Memo2 = nullptr;
    TLabel* Label1 = nullptr;
    TEdit* Edit2 = nullptr;
    TLabel* Label2 = nullptr;
    void BitBtn1Click(TObject* Sender);

    explicit TForm1(TComponent* Owner) : TForm(Owner) {}

    static const TPublished Published;
};

extern TForm1* Form1;
