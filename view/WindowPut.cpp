#include "view/WindowPut.h"

#include "app/LogCategories.h"

#include <QX11Info>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

struct Free
{
    void operator()(void *p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, Free>;

const xcb_visualtype_t *findVisual(xcb_connection_t *c, xcb_visualid_t id)
{
    for (auto s = xcb_setup_roots_iterator(xcb_get_setup(c)); s.rem; xcb_screen_next(&s)) {
        for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d)) {
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
                if (v.data->visual_id == id)
                    return v.data;
            }
        }
    }
    return nullptr;
}

// 24-bit true colour whose 32-bit pixels are Format_RGB32's, in the client's byte order.
bool takesRGB32(xcb_connection_t *c, xcb_window_t window, QSize size)
{
    const Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    if (!attributes || !geometry || geometry->depth != 24 || QSize(geometry->width, geometry->height) != size)
        return false;
    const xcb_visualtype_t *visual = findVisual(c, attributes->visual);
    if (!visual || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR || visual->red_mask != 0xff0000 ||
        visual->green_mask != 0xff00 || visual->blue_mask != 0xff)
        return false;
    const xcb_setup_t *setup = xcb_get_setup(c);
    const bool serverLittle = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    if (serverLittle != (Q_BYTE_ORDER == Q_LITTLE_ENDIAN))
        return false;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f)) {
        if (f.data->depth == 24)
            return f.data->bits_per_pixel == 32 && f.data->scanline_pad == 32;
    }
    return false;
}

} // namespace

bool WindowPut::put(WId window, const QImage &frame)
{
    // The application's own connection: the put comes after the driver's last swap on it.
    xcb_connection_t *c = QX11Info::isPlatformX11() ? QX11Info::connection() : nullptr;
    const auto id = xcb_window_t(window);
    if (!c || frame.format() != QImage::Format_RGB32 || !takesRGB32(c, id, frame.size()))
        return false;
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, id, 0, nullptr);
    // A request holds at most the server's maximum length (in 4-byte units), its header included.
    const quint64 rowBytes = quint64(frame.width()) * 4;
    const quint64 room = quint64(xcb_get_maximum_request_length(c)) * 4 - 64;
    const int band = int(qBound<quint64>(1, room / rowBytes, quint64(frame.height())));
    bool ok = true;
    for (int y = 0; y < frame.height() && ok; y += band) {
        const int rows = qMin(band, frame.height() - y);
        const xcb_void_cookie_t cookie = xcb_put_image_checked(
            c, XCB_IMAGE_FORMAT_Z_PIXMAP, id, gc, uint16_t(frame.width()), uint16_t(rows), 0, int16_t(y), 0,
            24, uint32_t(rowBytes * quint64(rows)), frame.constScanLine(y));
        const Reply<xcb_generic_error_t> error(xcb_request_check(c, cookie));
        if (error) {
            qCDebug(lcGl) << "Putting the first frame on the window failed, X error" << error->error_code;
            ok = false;
        }
    }
    xcb_free_gc(c, gc);
    xcb_flush(c);
    return ok;
}
