#include "view/WindowPut.h"

#include "app/LogCategories.h"

#include <QX11Info>

#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcbext.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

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

// The application's own connection: a put comes after the driver's last swap on it.
xcb_connection_t *connection()
{
    return QX11Info::isPlatformX11() ? QX11Info::connection() : nullptr;
}

// A block of memory the server has attached too; frames live in them on the GUI thread only.
struct Segment
{
    xcb_shm_seg_t id = 0;
    uchar *pixels = nullptr;
};

std::vector<Segment> &segments()
{
    static std::vector<Segment> list;
    return list;
}

void release(void *info)
{
    auto *pixels = static_cast<uchar *>(info);
    std::vector<Segment> &list = segments();
    const auto it =
        std::find_if(list.begin(), list.end(), [pixels](const Segment &s) { return s.pixels == pixels; });
    if (it == list.end())
        return;
    if (xcb_connection_t *c = connection())
        xcb_shm_detach(c, it->id);
    shmdt(pixels);
    list.erase(it);
}

bool serverSharesMemory(xcb_connection_t *c)
{
    static const bool shares = [c] {
        const xcb_query_extension_reply_t *extension = xcb_get_extension_data(c, &xcb_shm_id);
        return extension && extension->present;
    }();
    return shares;
}

// Memory of bytes attached by the server, null where it attaches none (a server on another
// machine). Marked for removal at once, so that it goes with the last of the two to let go.
// Writable by the server, so that the warm-up's write can map its pages there (a read-only
// segment refuses it).
uchar *sharedBlock(xcb_connection_t *c, size_t bytes, xcb_shm_seg_t *id)
{
    const int shmId = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (shmId < 0)
        return nullptr;
    void *address = shmat(shmId, nullptr, 0);
    uchar *pixels = address == reinterpret_cast<void *>(-1) ? nullptr : static_cast<uchar *>(address);
    if (pixels) {
        *id = xcb_generate_id(c);
        const Reply<xcb_generic_error_t> error(
            xcb_request_check(c, xcb_shm_attach_checked(c, *id, uint32_t(shmId), 0)));
        if (error) {
            qCDebug(lcGl) << "The X server attaches no shared memory, X error" << error->error_code;
            shmdt(pixels);
            pixels = nullptr;
        }
    }
    shmctl(shmId, IPC_RMID, nullptr);
    return pixels;
}

// The segment holding frame's pixels from their start, its rows packed, if any.
const Segment *segmentOf(const QImage &frame)
{
    if (frame.bytesPerLine() != frame.width() * 4)
        return nullptr;
    const uchar *bits = frame.constBits();
    for (const Segment &s : segments()) {
        if (s.pixels == bits)
            return &s;
    }
    return nullptr;
}

// The parts of whole outside inside: the bands above and below it, and those beside it.
std::vector<xcb_rectangle_t> bandsAround(const QRect &whole, const QRect &inside)
{
    if (inside.isEmpty())
        return {{int16_t(whole.x()), int16_t(whole.y()), uint16_t(whole.width()), uint16_t(whole.height())}};
    const QRect parts[] = {
        QRect(QPoint(whole.left(), whole.top()), QPoint(whole.right(), inside.top() - 1)),
        QRect(QPoint(whole.left(), inside.bottom() + 1), QPoint(whole.right(), whole.bottom())),
        QRect(QPoint(whole.left(), inside.top()), QPoint(inside.left() - 1, inside.bottom())),
        QRect(QPoint(inside.right() + 1, inside.top()), QPoint(whole.right(), inside.bottom())),
    };
    std::vector<xcb_rectangle_t> bands;
    for (const QRect &r : parts) {
        if (!r.isEmpty())
            bands.push_back({int16_t(r.x()), int16_t(r.y()), uint16_t(r.width()), uint16_t(r.height())});
    }
    return bands;
}

bool check(xcb_connection_t *c, xcb_void_cookie_t cookie)
{
    const Reply<xcb_generic_error_t> error(xcb_request_check(c, cookie));
    if (error)
        qCDebug(lcGl) << "Putting the first frame on the window failed, X error" << error->error_code;
    return !error;
}

} // namespace

QImage WindowPut::frame(QSize size)
{
    xcb_connection_t *c = connection();
    if (size.isEmpty() || !c || !serverSharesMemory(c))
        return QImage(size, QImage::Format_RGB32);
    xcb_shm_seg_t id = 0;
    uchar *pixels = sharedBlock(c, size_t(size.width()) * 4 * size_t(size.height()), &id);
    if (!pixels)
        return QImage(size, QImage::Format_RGB32);
    segments().push_back({id, pixels});
    return QImage(pixels, size.width(), size.height(), size.width() * 4, QImage::Format_RGB32, &release,
                  pixels);
}

unsigned WindowPut::warm(const QImage &frame)
{
    xcb_connection_t *c = connection();
    const Segment *shared = c ? segmentOf(frame) : nullptr;
    if (!shared)
        return 0;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen || screen->width_in_pixels < frame.width() || screen->height_in_pixels < frame.height())
        return 0;
    // The screen's pixels, written into the frame: the server maps its pages without making a
    // pixmap to read them into.
    const unsigned sequence =
        xcb_shm_get_image(c, screen->root, 0, 0, uint16_t(frame.width()), uint16_t(frame.height()), ~0u,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, shared->id, 0)
            .sequence;
    xcb_flush(c);
    return sequence;
}

void WindowPut::wait(unsigned pending)
{
    xcb_connection_t *c = connection();
    if (!c || !pending)
        return;
    xcb_generic_error_t *error = nullptr;
    std::free(xcb_wait_for_reply(c, pending, &error));
    std::free(error);
}

bool WindowPut::putOver(WId window, const QImage &frame, const QRect &picture, QRgb around, unsigned *pending)
{
    if (pending)
        *pending = 0;
    xcb_connection_t *c = connection();
    const auto id = xcb_window_t(window);
    if (!c || frame.format() != QImage::Format_RGB32 || !takesRGB32(c, id, frame.size()))
        return false;
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const uint32_t pixel = around & 0xffffffu;
    xcb_create_gc(c, gc, id, XCB_GC_FOREGROUND, &pixel);
    const Segment *shared = segmentOf(frame);
    // Frames the server does not share go whole, in bands of rows.
    const QRect inside = shared ? picture & frame.rect() : frame.rect();
    const std::vector<xcb_rectangle_t> bands = bandsAround(frame.rect(), inside);
    const auto count = uint32_t(bands.size());
    if (shared) {
        const auto w = uint16_t(frame.width());
        const auto h = uint16_t(frame.height());
        const auto x = int16_t(inside.x());
        const auto y = int16_t(inside.y());
        const auto iw = uint16_t(inside.width());
        const auto ih = uint16_t(inside.height());
        if (pending) {
            if (count)
                xcb_poly_fill_rectangle(c, id, gc, count, bands.data());
            if (!inside.isEmpty())
                xcb_shm_put_image(c, id, gc, w, h, uint16_t(x), uint16_t(y), iw, ih, x, y, 24,
                                  XCB_IMAGE_FORMAT_Z_PIXMAP, 0, shared->id, 0);
            xcb_free_gc(c, gc);
            // The server has read the pixels when it answers the request after the put.
            *pending = xcb_get_input_focus(c).sequence;
            xcb_flush(c);
            return true;
        }
        // The server has read the pixels when the checks return: the frame may change after them.
        const xcb_void_cookie_t filled =
            count ? xcb_poly_fill_rectangle_checked(c, id, gc, count, bands.data()) : xcb_void_cookie_t{0};
        const xcb_void_cookie_t put =
            inside.isEmpty() ? xcb_void_cookie_t{0}
                             : xcb_shm_put_image_checked(c, id, gc, w, h, uint16_t(x), uint16_t(y), iw, ih, x,
                                                         y, 24, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, shared->id, 0);
        // One round trip answers both.
        const bool fillOk = !filled.sequence || check(c, filled);
        const bool ok = (!put.sequence || check(c, put)) && fillOk;
        xcb_free_gc(c, gc);
        xcb_flush(c);
        return ok;
    }
    // A request holds at most the server's maximum length (in 4-byte units), its header included.
    const quint64 rowBytes = quint64(frame.width()) * 4;
    const quint64 room = quint64(xcb_get_maximum_request_length(c)) * 4 - 64;
    const int band = int(qBound<quint64>(1, room / rowBytes, quint64(frame.height())));
    bool ok = true;
    for (int y = 0; y < frame.height() && ok; y += band) {
        const int rows = qMin(band, frame.height() - y);
        ok = check(c, xcb_put_image_checked(c, XCB_IMAGE_FORMAT_Z_PIXMAP, id, gc, uint16_t(frame.width()),
                                            uint16_t(rows), 0, int16_t(y), 0, 24,
                                            uint32_t(rowBytes * quint64(rows)), frame.constScanLine(y)));
    }
    xcb_free_gc(c, gc);
    xcb_flush(c);
    return ok;
}
