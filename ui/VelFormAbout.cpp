#include "ui/VelFormAbout.h"

#include <QPushButton>
#include <QShowEvent>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <cstdint>
#include <vector>

#include "ui/AboutText.h"
#include "ui/ErrorBox.h"
#include "ui/ModalResult.h"
#include "ui/WindowStyle.h"

namespace vel {

namespace {

constexpr std::size_t kKeySize = 227;
constexpr std::size_t kTextSize = 108;

// Made by tools/encipher_about. The stores go through volatile pointers so that
// the compiler cannot fold them into a constant block: neither array exists
// anywhere in the program as a whole.
void FillCipher(volatile std::uint8_t* k, volatile std::uint8_t* d) {
    k[0] = 0x09;
    k[1] = 0x21;
    k[2] = 0x9d;
    k[3] = 0xd0;
    k[4] = 0xcc;
    k[5] = 0xaf;
    k[6] = 0x82;
    k[7] = 0x3b;
    k[8] = 0x96;
    k[9] = 0xa0;
    k[10] = 0x02;
    k[11] = 0x0c;
    k[12] = 0xa1;
    k[13] = 0xdf;
    k[14] = 0x4d;
    k[15] = 0xf5;
    k[16] = 0x03;
    k[17] = 0x30;
    k[18] = 0x1d;
    k[19] = 0x33;
    k[20] = 0x06;
    k[21] = 0x63;
    k[22] = 0x16;
    k[23] = 0x8d;
    k[24] = 0x46;
    k[25] = 0x6c;
    k[26] = 0x66;
    k[27] = 0x68;
    k[28] = 0x04;
    k[29] = 0x9c;
    k[30] = 0x5b;
    k[31] = 0x15;
    k[32] = 0x58;
    k[33] = 0x6f;
    k[34] = 0x3c;
    k[35] = 0xed;
    k[36] = 0x36;
    k[37] = 0xcd;
    k[38] = 0x1e;
    k[39] = 0xbf;
    k[40] = 0x40;
    k[41] = 0xe8;
    k[42] = 0x9d;
    k[43] = 0xef;
    k[44] = 0xbd;
    k[45] = 0x00;
    k[46] = 0x8d;
    k[47] = 0xf3;
    k[48] = 0xbd;
    k[49] = 0xc0;
    k[50] = 0xdf;
    k[51] = 0xca;
    k[52] = 0xf6;
    k[53] = 0xcd;
    k[54] = 0xd9;
    k[55] = 0xc6;
    k[56] = 0x55;
    k[57] = 0x7c;
    k[58] = 0x1d;
    k[59] = 0xfc;
    k[60] = 0xcc;
    k[61] = 0x4e;
    k[62] = 0x89;
    k[63] = 0xa2;
    k[64] = 0x72;
    k[65] = 0xca;
    k[66] = 0x0d;
    k[67] = 0xc9;
    k[68] = 0x34;
    k[69] = 0x63;
    k[70] = 0xf4;
    k[71] = 0x4b;
    k[72] = 0x22;
    k[73] = 0x2c;
    k[74] = 0xbf;
    k[75] = 0xef;
    k[76] = 0xd9;
    k[77] = 0xa8;
    k[78] = 0x36;
    k[79] = 0xab;
    k[80] = 0x76;
    k[81] = 0x17;
    k[82] = 0xb3;
    k[83] = 0xd4;
    k[84] = 0xbc;
    k[85] = 0xd9;
    k[86] = 0xd3;
    k[87] = 0x7c;
    k[88] = 0x1c;
    k[89] = 0x05;
    k[90] = 0xfb;
    k[91] = 0x7e;
    k[92] = 0x30;
    k[93] = 0xa3;
    k[94] = 0xdb;
    k[95] = 0x6d;
    k[96] = 0xd1;
    k[97] = 0x40;
    k[98] = 0x88;
    k[99] = 0xe8;
    k[100] = 0x0c;
    k[101] = 0x28;
    k[102] = 0xcb;
    k[103] = 0x11;
    k[104] = 0x02;
    k[105] = 0x98;
    k[106] = 0xda;
    k[107] = 0x27;
    k[108] = 0x4b;
    k[109] = 0x40;
    k[110] = 0x2e;
    k[111] = 0x32;
    k[112] = 0xb3;
    k[113] = 0xcb;
    k[114] = 0x59;
    k[115] = 0xe4;
    k[116] = 0x63;
    k[117] = 0xce;
    k[118] = 0x70;
    k[119] = 0xaf;
    k[120] = 0xa3;
    k[121] = 0x1a;
    k[122] = 0xae;
    k[123] = 0x62;
    k[124] = 0xab;
    k[125] = 0xb7;
    k[126] = 0x38;
    k[127] = 0x3d;
    k[128] = 0xdb;
    k[129] = 0x17;
    k[130] = 0x0d;
    k[131] = 0x92;
    k[132] = 0xb4;
    k[133] = 0xf8;
    k[134] = 0x3c;
    k[135] = 0x99;
    k[136] = 0x96;
    k[137] = 0xfd;
    k[138] = 0xcb;
    k[139] = 0x72;
    k[140] = 0x9c;
    k[141] = 0xfb;
    k[142] = 0x61;
    k[143] = 0xc0;
    k[144] = 0x80;
    k[145] = 0x83;
    k[146] = 0x20;
    k[147] = 0x9d;
    k[148] = 0xc5;
    k[149] = 0xa4;
    k[150] = 0x96;
    k[151] = 0x6f;
    k[152] = 0x07;
    k[153] = 0x86;
    k[154] = 0xc9;
    k[155] = 0xc3;
    k[156] = 0xe7;
    k[157] = 0xc1;
    k[158] = 0xf4;
    k[159] = 0x41;
    k[160] = 0x3d;
    k[161] = 0x77;
    k[162] = 0xd3;
    k[163] = 0x16;
    k[164] = 0xe4;
    k[165] = 0x15;
    k[166] = 0x01;
    k[167] = 0x9f;
    k[168] = 0x08;
    k[169] = 0x22;
    k[170] = 0x5b;
    k[171] = 0x8e;
    k[172] = 0xc1;
    k[173] = 0xa0;
    k[174] = 0x32;
    k[175] = 0xed;
    k[176] = 0x8b;
    k[177] = 0x5c;
    k[178] = 0x6a;
    k[179] = 0x9d;
    k[180] = 0x7d;
    k[181] = 0x83;
    k[182] = 0x92;
    k[183] = 0xac;
    k[184] = 0x77;
    k[185] = 0x45;
    k[186] = 0xc7;
    k[187] = 0x3f;
    k[188] = 0x92;
    k[189] = 0xc1;
    k[190] = 0x89;
    k[191] = 0x63;
    k[192] = 0xe7;
    k[193] = 0xb3;
    k[194] = 0x0a;
    k[195] = 0x93;
    k[196] = 0x93;
    k[197] = 0x78;
    k[198] = 0x89;
    k[199] = 0xd8;
    k[200] = 0x66;
    k[201] = 0xad;
    k[202] = 0xae;
    k[203] = 0xa3;
    k[204] = 0xc6;
    k[205] = 0x46;
    k[206] = 0x10;
    k[207] = 0x14;
    k[208] = 0xe4;
    k[209] = 0x89;
    k[210] = 0xfe;
    k[211] = 0x2e;
    k[212] = 0x70;
    k[213] = 0x5f;
    k[214] = 0x06;
    k[215] = 0x23;
    k[216] = 0x1d;
    k[217] = 0xf7;
    k[218] = 0x96;
    k[219] = 0xb3;
    k[220] = 0x67;
    k[221] = 0x4e;
    k[222] = 0x60;
    k[223] = 0x13;
    k[224] = 0x95;
    k[225] = 0x93;
    k[226] = 0x51;
    d[0] = 0x68;
    d[1] = 0x51;
    d[2] = 0xc0;
    d[3] = 0xed;
    d[4] = 0x39;
    d[5] = 0xef;
    d[6] = 0xf0;
    d[7] = 0x0b;
    d[8] = 0x44;
    d[9] = 0x26;
    d[10] = 0x1b;
    d[11] = 0x73;
    d[12] = 0x04;
    d[13] = 0xdf;
    d[14] = 0x77;
    d[15] = 0x7c;
    d[16] = 0x00;
    d[17] = 0x24;
    d[18] = 0x6b;
    d[19] = 0x90;
    d[20] = 0xa5;
    d[21] = 0x92;
    d[22] = 0x82;
    d[23] = 0xed;
    d[24] = 0xfe;
    d[25] = 0x71;
    d[26] = 0x1b;
    d[27] = 0x52;
    d[28] = 0xe1;
    d[29] = 0xa6;
    d[30] = 0xe7;
    d[31] = 0x68;
    d[32] = 0x65;
    d[33] = 0x23;
    d[34] = 0xbd;
    d[35] = 0x79;
    d[36] = 0xe1;
    d[37] = 0x88;
    d[38] = 0x70;
    d[39] = 0x40;
    d[40] = 0x69;
    d[41] = 0x29;
    d[42] = 0x1c;
    d[43] = 0xb0;
    d[44] = 0x5a;
    d[45] = 0xfd;
    d[46] = 0x1b;
    d[47] = 0x92;
    d[48] = 0x04;
    d[49] = 0x52;
    d[50] = 0xc3;
    d[51] = 0xd0;
    d[52] = 0x39;
    d[53] = 0xe6;
    d[54] = 0x93;
    d[55] = 0x2d;
    d[56] = 0xf1;
    d[57] = 0xe2;
    d[58] = 0x5e;
    d[59] = 0xe9;
    d[60] = 0x4d;
    d[61] = 0x36;
    d[62] = 0x2a;
    d[63] = 0xba;
    d[64] = 0x4b;
    d[65] = 0x50;
    d[66] = 0x00;
    d[67] = 0xba;
    d[68] = 0xfe;
    d[69] = 0xb3;
    d[70] = 0xbc;
    d[71] = 0x8c;
    d[72] = 0x44;
    d[73] = 0x5b;
    d[74] = 0x01;
    d[75] = 0x06;
    d[76] = 0x53;
    d[77] = 0x9b;
    d[78] = 0x4c;
    d[79] = 0x49;
    d[80] = 0x68;
    d[81] = 0x05;
    d[82] = 0x05;
    d[83] = 0x39;
    d[84] = 0x6f;
    d[85] = 0x87;
    d[86] = 0xbe;
    d[87] = 0xe3;
    d[88] = 0x3b;
    d[89] = 0x68;
    d[90] = 0x78;
    d[91] = 0xc6;
    d[92] = 0xf4;
    d[93] = 0x88;
    d[94] = 0x8a;
    d[95] = 0xb6;
    d[96] = 0xf3;
    d[97] = 0x12;
    d[98] = 0x69;
    d[99] = 0xd8;
    d[100] = 0x72;
    d[101] = 0xfe;
    d[102] = 0x97;
    d[103] = 0x3a;
    d[104] = 0x16;
    d[105] = 0x97;
    d[106] = 0x5c;
    d[107] = 0x0f;
}

}  // namespace

TFormAbout::TFormAbout(QWidget* parent) : TModalForm(parent) {
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("About..."));
    setFixedSize(273, 141);

    MemoAbout = Place(new QTextEdit(this), "MemoAbout", 4, 8, 265, 101);
    MemoAbout->setReadOnly(true);
    MemoAbout->setAcceptRichText(false);
    MemoAbout->setLineWrapMode(QTextEdit::WidgetWidth);
    MemoAbout->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MemoAbout->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MemoAbout->setFrameStyle(QFrame::NoFrame);
    MemoAbout->setTabChangesFocus(true);
    MemoAbout->setFocusPolicy(Qt::StrongFocus);
    QPalette palette = MemoAbout->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    MemoAbout->setPalette(palette);

    ButtonOK = Place(new QPushButton(QStringLiteral("&OK"), this), "ButtonOK", 192, 112, 75, 25);
    ButtonOK->setDefault(true);

    setTabOrder(ButtonOK, MemoAbout);
    SetFirstFocus(ButtonOK);
    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
}

void TFormAbout::showEvent(QShowEvent* event) {
    // Only a showing the program starts: the one Qt sends when the window is
    // restored from minimised must not undo what the user has done meanwhile.
    if (!event->spontaneous()) Guarded([this] { FormShow(); }, this);
    TModalForm::showEvent(event);
}

void TFormAbout::FormShow() {
    std::vector<std::uint8_t> key(kKeySize);
    std::vector<std::uint8_t> data(kTextSize);
    FillCipher(key.data(), data.data());
    MemoAbout->setPlainText(QString::fromLatin1(DecodeText(key, data)));

    QTextCursor all(MemoAbout->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    all.mergeBlockFormat(centred);
}

void TFormAbout::ButtonOKClick() {
    done(kModalOK);
}

}  // namespace vel
