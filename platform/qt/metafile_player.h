// A small player for the Windows metafile pictures that model files and the
// clipboard carry: WMF (the Diagram's background pictures) and EMF (picture
// objects and groups). The bytes come from files, so every record length and
// every count is checked against what remains; records the player does not
// know are skipped, and a picture whose framing is broken is drawn as a
// framed grey box of its size instead.
#pragma once

#include <QRectF>
#include <QSize>
#include <string>
#include <string_view>

class QImage;
class QPainter;

namespace kyv {

enum class TMetafileKind { Unknown, Wmf, Emf };

TMetafileKind MetafileKindOf(std::string_view bytes);

// The picture's own size in screen pixels (96 per inch), from its header;
// an empty size when the header gives none.
QSize MetafileSize(std::string_view bytes);

// True when the header and the framing of every record are sound.
bool MetafileValid(std::string_view bytes);

// Plays the picture scaled into target; false (and nothing drawn) when the
// picture is not valid.
bool PlayMetafile(QPainter& painter, std::string_view bytes, const QRectF& target);

// Plays the picture, or draws the framed grey box of a bad one.
void DrawMetafile(QPainter& painter, std::string_view bytes, const QRectF& target);

// A minimal EMF holding one 24-bit bitmap, framed at `frame` screen pixels
// (the image's own size when empty).
std::string BitmapEmf(const QImage& image, QSize frame = {});

// The image as PNG file bytes, the form other programs take a bitmap in.
std::string PngBytes(const QImage& image);

}  // namespace kyv
