"""The viewer end to end: the real program on a real X server, driven the way a screen reader
and a user drive it. Controls are found by role and accessible name over the AT-SPI bus and
pressed through their actions, the pointer is moved with xdotool, and a screenshot of the
screen is checked for the image and for Chinese text drawn with a real font.

Runs under an X server and a session bus (the accessibility bus is started on demand):
  xvfb_session.sh /usr/bin/python3 drive_viewer.py VUEMARK
"""
import os
import re
import subprocess
import sys
import tempfile
import time

import pyatspi
from PIL import Image, ImageChops

TIMEOUT = 20  # seconds for any awaited change; the sanitizer build starts slowly
RED, BLUE = (255, 16, 0), (0, 64, 255)
GREY = (128, 128, 128)  # a_grey.jpg, 240 x 160
HALF_W, HALF_H = 150, 200  # the first page: a red half beside a blue half, each this size
CAPTION_PREFIX = "图像查看器---"
# Roles a user operates; each must have a name. Labels, fillers and separators are not controls.
CONTROL_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_SLIDER, pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY,
    pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_MENU_ITEM,
}


class Failure(Exception):
    pass


program = None  # the program's process while it runs; every wait ends when it ends


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(what, probe, timeout=TIMEOUT):
    """Polls probe() until it returns something true, and returns that."""
    deadline = time.monotonic() + timeout
    last_error = None
    while time.monotonic() < deadline:
        if program.poll() is not None:
            raise Failure(f"the program ended with code {program.returncode} while waiting for {what}")
        try:
            result = probe()
            if result:
                return result
        except Exception as error:  # the tree may change under a walk (RuntimeError, GLib.Error)
            last_error = error
        time.sleep(0.1)
    raise Failure(f"timed out after {timeout} s waiting for {what}" + (f" ({last_error})" if last_error else ""))


def run(*command, cwd=None):
    return subprocess.run(command, cwd=cwd, check=True, capture_output=True, text=True).stdout


# --- the accessibility tree ---

def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


def find_all(root, role=None, name=None):
    """Nodes under root with the role and a name equal to name (a string) or matching it (a regex)."""
    def name_fits(node):
        return name is None or (name.fullmatch(node.name) if isinstance(name, re.Pattern) else node.name == name)
    return [n for n in walk(root) if (role is None or n.getRole() == role) and name_fits(n)]


def find(root, role=None, name=None):
    """The one node under root with the role and name; fails when there is none or more."""
    found = find_all(root, role, name)
    if len(found) != 1:
        raise Failure(f"{len(found)} nodes of role {role} named {name!r} under '{root.name}', not one")
    return found[0]


def wait_find(root, role, name, what):
    return wait_for(what, lambda: find(root, role, name))


def press(node, action_name="Press"):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    check(action_name in names, f"'{node.name}' has no {action_name.lower()} action (it has {names})")
    action.doAction(names.index(action_name))


def extents(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


# --- the screen ---

def screenshot(folder):
    path = os.path.join(folder, "out", "screen.png")  # beside the folder browsed, which is watched
    run("/usr/bin/import", "-window", "root", path)
    return Image.open(path).convert("RGB")


def colour_mask(image, colour):
    """A mask, 255 where the image has exactly this colour."""
    same = [band.point(lambda v, c=c: 255 if v == c else 0) for band, c in zip(image.split(), colour)]
    return ImageChops.multiply(ImageChops.multiply(same[0], same[1]), same[2])


def ink(image):
    """A mask of the pixels that differ clearly from the area's most common colour, its background."""
    background = max(image.getcolors(image.width * image.height))[1]
    difference = ImageChops.difference(image, Image.new("RGB", image.size, background)).convert("L")
    return difference.point(lambda v: 255 if v > 60 else 0)


def glyph_shapes(image):
    """The ink of each run of columns that has ink, left to right, as comparable bytes."""
    mask = ink(image)
    columns = [any(mask.getpixel((x, y)) for y in range(mask.height)) for x in range(mask.width)]
    shapes, start = [], None
    for x, inked in enumerate(columns + [False]):
        if inked and start is None:
            start = x
        elif not inked and start is not None:
            glyph = mask.crop((start, 0, x, mask.height))
            shapes.append(glyph.crop(glyph.getbbox()).tobytes())
            start = None
    return shapes


def crop(image, box):
    x, y, w, h = box
    return image.crop((x, y, x + w, y + h))


# --- the checks, in the order a user meets them ---

def check_controls_named(window):
    ribbon = wait_find(window, pyatspi.ROLE_PAGE_TAB_LIST, "查看", "the ribbon's page tabs").parent
    controls = [n for n in walk(ribbon) if n.getRole() in CONTROL_ROLES]
    check(len(controls) > 50, f"the ribbon shows only {len(controls)} controls")
    unnamed = [f"{n.getRoleName()} in '{n.parent.name}'" for n in controls if not n.name.strip()]
    check(not unnamed, f"ribbon controls without an accessible name: {unnamed}")
    # On Linux Qt names a combo box by its current text; its hint is the description.
    combos = [n for n in controls if n.getRole() == pyatspi.ROLE_COMBO_BOX]
    undescribed = [n.name for n in combos if not n.description.strip()]
    check(combos and not undescribed, f"combo boxes without their hint: {undescribed}")
    print(f"ok: {len(controls)} ribbon controls are named")


def zoom_of(window):
    panel = find(window, pyatspi.ROLE_LABEL, re.compile(r"\s*Zoom: \d+%"))
    return int(re.search(r"\d+", panel.name).group())


def check_zoom_in(window):
    before = wait_for("the zoom panel", lambda: zoom_of(window))
    press(find(window, pyatspi.ROLE_PUSH_BUTTON, "放大"))
    after = wait_for(f"the zoom panel to pass {before}%", lambda: zoom_of(window) > before and zoom_of(window))
    print(f"ok: zoom in took the zoom panel from {before}% to {after}%")
    return after


def check_image_on_screen(window, zoom, folder):
    view = extents(find(window, name="图像"))
    shot, centres = wait_for(f"the screen to show the image at {zoom}% in the view {view}",
                             lambda: halves_on_screen(screenshot(folder), view, zoom))
    print(f"ok: the image shows in the view at {zoom}%")
    return shot, centres


def halves_on_screen(shot, view, zoom):
    """The screenshot and the centres of the first page's two halves, found in the view at the
    zoom's size; fails saying what is amiss."""
    centres = []
    for colour in (RED, BLUE):
        mask = colour_mask(shot, colour)
        box = mask.getbbox()
        check(box, f"no pixel of colour {colour} on the screen")
        left, top, right, bottom = box
        expected = (HALF_W * zoom / 100, HALF_H * zoom / 100)
        check(abs(right - left - expected[0]) <= 2 and abs(bottom - top - expected[1]) <= 2,
              f"colour {colour} covers {right - left} x {bottom - top} pixels, not {expected[0]:.0f} x {expected[1]:.0f}")
        check(mask.histogram()[255] == (right - left) * (bottom - top), f"colour {colour} is not one solid rectangle")
        check(view[0] <= left and right <= view[0] + view[2] and view[1] <= top and bottom <= view[1] + view[3],
              f"colour {colour} at {box} is outside the view {view}")
        centres.append(((left + right) // 2, (top + bottom) // 2))
    check(centres[0][0] < centres[1][0], "the red half is not left of the blue half")
    return shot, centres


def check_pixel_readout(window, centres):
    for (x, y), (r, g, b) in zip(centres, (RED, BLUE)):
        run("xdotool", "mousemove", str(x), str(y))
        expected = f"R: {r}   G: {g}   B: {b}    #{r:02X}{g:02X}{b:02X}"
        wait_find(window, pyatspi.ROLE_LABEL, expected, f"the pixel panel to read '{expected}' at ({x}, {y})")
    print("ok: the pixel panel reads the pixel under the pointer")


def check_chinese_text(window, shot):
    font = run("fc-match", "-f", "%{family}", ":lang=zh-cn")
    check("WenQuanYi" in font, f"Chinese text would be drawn with '{font}'")
    # Missing glyphs are drawn as identical boxes: the tabs' titles and the caption's first five
    # characters would then look alike.
    tabs = find_all(window, pyatspi.ROLE_PAGE_TAB)
    titles = [b"".join(glyph_shapes(crop(shot, extents(tab)))) for tab in tabs]
    check(len(tabs) == 4 and all(titles) and len(set(titles)) == 4,
          f"the tab titles {[t.name for t in tabs]} are not drawn as four different texts")
    caption = find(window, pyatspi.ROLE_LABEL, re.compile(re.escape(CAPTION_PREFIX) + ".*"))
    glyphs = glyph_shapes(crop(shot, extents(caption)))
    check(len(glyphs) >= 5 and len(set(glyphs[:5])) == 5, "the caption's Chinese characters are drawn alike")
    print(f"ok: Chinese text is drawn with {font}")


def check_pages(window):
    counter = wait_find(window, pyatspi.ROLE_LABEL, " 1 / 2", "the page counter to read ' 1 / 2'")
    press(find(find(window, name="页面导航"), pyatspi.ROLE_PUSH_BUTTON, "下一张"))
    wait_for("the page counter to read ' 2 / 2'", lambda: counter.name == " 2 / 2")
    print("ok: the page counter follows the next page")


def check_next_image(window, folder, shown):
    """Each step shows the file after the shown one, wrapping at the end, named in the caption;
    the page navigator hides for files of one image."""
    caption = find(window, pyatspi.ROLE_LABEL, CAPTION_PREFIX + shown)
    navigator = find(window, name="页面导航")
    for name in ("c_white.png", "a_grey.jpg"):
        press(find(window, pyatspi.ROLE_PUSH_BUTTON, "下一张图片"))
        expected = CAPTION_PREFIX + os.path.join(folder, name)
        wait_for(f"the caption to read '{expected}'", lambda: caption.name == expected)
        wait_for("the page navigator hidden", lambda: not navigator.getState().contains(pyatspi.STATE_SHOWING))
    print("ok: next image shows the file after the shown one, wrapping at the end")


def check_save_as(application, window, folder):
    """Save as through the real dialog: a name typed without an extension is written as JPEG
    with the shown image's size, and ImageMagick reads it."""
    click(find(window, pyatspi.ROLE_PUSH_BUTTON, "另存为图像"))
    dialog = wait_for("the save dialog", lambda: new_dialog(application, [window]))
    target = os.path.join(folder, "out", "saved")  # elsewhere: the folder browsed stays as it is
    name_file(dialog, target)
    wait_for("the saved file", lambda: os.path.exists(target + ".jpg"))
    size = wait_for("ImageMagick to read it", lambda: run("/usr/bin/identify", "-format", "%m %wx%h", target + ".jpg"))
    check(size == "JPEG 240x160", f"the saved file reads as {size!r}, not a 240 x 160 JPEG")
    print("ok: save as writes the shown image as JPEG under a name typed without an extension")


def click(node):
    """A click of the pointer on a control: a press action would wait for a modal dialog it opens."""
    x, y, w, h = extents(node)
    run("xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1")


def new_dialog(application, known):
    return next((w for w in application if w is not None and w.getRole() == pyatspi.ROLE_DIALOG and w not in known), None)


def new_alert(application):
    return next((w for w in application if w is not None and w.getRole() == pyatspi.ROLE_ALERT), None)


def name_file(dialog, path):
    """Types a path into a file dialog's focused name field and presses its Save button."""
    field = wait_for("the file name field", lambda: next(
        (n for n in walk(dialog) if n.getRole() == pyatspi.ROLE_TEXT and n.getState().contains(pyatspi.STATE_EDITABLE)
         and n.getState().contains(pyatspi.STATE_FOCUSED)), None))
    field.queryEditableText().setTextContents(path)
    press(find(dialog, pyatspi.ROLE_PUSH_BUTTON, "Save"))


def check_print_to_pdf(application, window, folder):
    """Prints the whole image through the print dialog into a PDF file named when printing starts."""
    press(find(window, pyatspi.ROLE_PAGE_TAB, "打印"))
    button = wait_find(window, pyatspi.ROLE_PUSH_BUTTON, "打印完整图片", "the print page")
    wait_for("the print button on screen", lambda: button.getState().contains(pyatspi.STATE_SHOWING))
    click(button)
    dialog = wait_for("the print dialog", lambda: new_dialog(application, [window]))
    click(wait_find(dialog, pyatspi.ROLE_PUSH_BUTTON, re.compile("OK|确定"), "the print dialog's OK button"))
    naming = wait_for("the PDF file's name", lambda: new_dialog(application, [window, dialog]))
    target = os.path.join(folder, "printed.pdf")
    name_file(naming, target)
    info = wait_for("the PDF file", lambda: os.path.exists(target) and run("/usr/bin/pdfinfo", target))
    check(re.search(r"^Pages:\s+1$", info, re.M), f"the PDF has not one page:\n{info}")
    print("ok: the whole image prints through the print dialog into a one-page PDF file")


def shown_grey_box(folder):
    """Where the grey image is on the screen, as (left, top, right, bottom)."""
    return colour_mask(screenshot(folder), GREY).getbbox()


def annotation_pixels(image, start, end):
    """How many points along the line from start to end have an annotation-red pixel within 2
    pixels, of the 9 looked at."""
    def reddish(p):
        r, g, b = p[:3]
        return r > 200 and g < 90 and b < 90
    found = 0
    for k in range(1, 10):
        x = start[0] + (end[0] - start[0]) * k / 10
        y = start[1] + (end[1] - start[1]) * k / 10
        near = [(int(x) + dx, int(y) + dy) for dx in range(-2, 3) for dy in range(-2, 3)]
        found += any(reddish(image.getpixel(p)) for p in near if 0 <= p[0] < image.width and 0 <= p[1] < image.height)
    return found


def check_arrow_browse_rotate_save(application, window, folder):
    """Draws an arrow with the arrow tool; browsing on leaves it behind and browsing back finds
    it again; undo and redo; a turn by the ribbon turns the arrow with the image (and undo and
    redo turn both); the PNG saved has both."""
    press(find(window, pyatspi.ROLE_PAGE_TAB, "编辑"))
    arrow = wait_find(window, None, "增加箭头", "the edit page")
    wait_for("the arrow tool on screen", lambda: arrow.getState().contains(pyatspi.STATE_SHOWING))
    press(arrow, "Toggle")
    wait_for("the arrow tool down", lambda: arrow.getState().contains(pyatspi.STATE_CHECKED))
    left, top, right, bottom = wait_for("the grey image on screen", lambda: shown_grey_box(folder))
    scale = (right - left) / 240
    start, end = (20, 30), (130, 120)  # image pixels
    on_screen = [(str(round(left + x * scale)), str(round(top + y * scale))) for x, y in (start, end)]
    run("xdotool", "mousemove", *on_screen[0], "mousedown", "1")
    for k in range(1, 11):  # a drag the program sees move
        x = round(left + (start[0] + (end[0] - start[0]) * k / 10) * scale)
        y = round(top + (start[1] + (end[1] - start[1]) * k / 10) * scale)
        run("xdotool", "mousemove", str(x), str(y))
    run("xdotool", "mousemove", *on_screen[1], "mouseup", "1")
    image_on_screen = (left, top, right - left, bottom - top)
    def arrow_on_screen():
        return annotation_pixels(crop(screenshot(folder), image_on_screen),
                                 *[(x * scale, y * scale) for x, y in (start, end)]) >= 8
    wait_for("the arrow on screen", arrow_on_screen)

    caption = find(window, pyatspi.ROLE_LABEL, CAPTION_PREFIX + os.path.join(folder, "a_grey.jpg"))
    press(find(window, pyatspi.ROLE_PAGE_TAB, "查看"))
    press(wait_find(window, pyatspi.ROLE_PUSH_BUTTON, "上一张图片", "the view page"))
    wait_for("the white image shown", lambda: caption.name.endswith("c_white.png"))
    wait_for("no arrow where it was drawn", lambda: annotation_pixels(crop(screenshot(folder), image_on_screen),
                                                                      *[(x * scale, y * scale) for x, y in (start, end)]) == 0)
    press(find(window, pyatspi.ROLE_PUSH_BUTTON, "下一张图片"))
    wait_for("the grey image shown again", lambda: caption.name.endswith("a_grey.jpg"))
    wait_for("the arrow on the grey image again", arrow_on_screen)
    print("ok: the arrow stays with the image it was drawn on while another is shown")

    press(find(window, pyatspi.ROLE_PAGE_TAB, "编辑"))
    undo = wait_find(window, pyatspi.ROLE_PUSH_BUTTON, "撤消", "the edit page")
    # The image's history is empty: undo and redo leave the image and its annotation alone.
    press(undo)
    press(find(window, pyatspi.ROLE_PUSH_BUTTON, "重做"))
    wait_for("the arrow still on screen after undo and redo", arrow_on_screen)
    def upright(want):
        box = shown_grey_box(folder)
        return box and (box[3] - box[1] > box[2] - box[0]) == want
    press(find(window, pyatspi.ROLE_PUSH_BUTTON, "旋转"))
    wait_for("the image turned on screen", lambda: upright(True))
    press(undo)
    wait_for("the turn undone on screen", lambda: upright(False))
    wait_for("the arrow turned back with it", arrow_on_screen)
    press(find(window, pyatspi.ROLE_PUSH_BUTTON, "重做"))
    wait_for("the turn redone on screen", lambda: upright(True))
    press(find(window, pyatspi.ROLE_PAGE_TAB, "查看"))
    save = wait_find(window, pyatspi.ROLE_PUSH_BUTTON, "另存为图像", "the view page")
    wait_for("the save button on screen", lambda: save.getState().contains(pyatspi.STATE_SHOWING))
    click(save)
    dialog = wait_for("the save dialog", lambda: new_dialog(application, [window]))
    target = os.path.join(folder, "out", "annotated.png")
    name_file(dialog, target)
    wait_for("the saved file", lambda: os.path.exists(target))
    size = wait_for("ImageMagick to read it", lambda: run("/usr/bin/identify", "-format", "%m %wx%h", target))
    check(size == "PNG 160x240", f"the saved file reads as {size!r}, not the turned 160 x 240 PNG")
    saved = Image.open(target).convert("RGB")
    # A clockwise quarter turn of 240 x 160 takes (x, y) to (159 - y, x).
    turned = [(159 - y, x) for x, y in (start, end)]
    found = annotation_pixels(saved, *turned)
    check(found >= 8, f"the arrow shows at only {found} of 9 points along its turned line in the saved file")
    check(saved.getpixel((150, 230)) == GREY, "the saved file is not the grey image away from the arrow")
    print("ok: an arrow drawn, a turn by the ribbon turns it with the image, and the PNG saved has both")


def check_close_asks_about_changes(application, window):
    """Closing with a change not saved asks first: cancel keeps the window, discard closes it."""
    press(find(window, pyatspi.ROLE_PAGE_TAB, "编辑"))
    press(wait_find(window, pyatspi.ROLE_PUSH_BUTTON, "水平翻转", "the edit page"))
    close = find(window, pyatspi.ROLE_PUSH_BUTTON, "关闭")
    for answer in ("Cancel", "Discard"):
        click(close)
        question = wait_for("the question about the changes", lambda: new_alert(application))
        check("已修改" in " ".join(n.name for n in walk(question)), "the question does not name the change")
        press(find(question, pyatspi.ROLE_PUSH_BUTTON, answer))
        if answer == "Cancel":
            wait_for("the question gone", lambda: new_alert(application) is None)
            time.sleep(0.5)
            check(program.poll() is None, "the program ended although the close was cancelled")
    print("ok: closing with a change not saved asks; cancel keeps the window, discard closes it")


def make_fixtures(folder):
    """A folder of three images; the program starts on the two-page TIFF, whose first page is
    a red half beside a blue half and whose second is green. Returns the TIFF's path."""
    convert = "/usr/bin/convert"
    run(convert, "-size", "240x160", "xc:#808080", "a_grey.jpg", cwd=folder)
    run(convert, "(", "-size", f"{HALF_W}x{HALF_H}", "xc:#FF1000", "xc:#0040FF", "+append", ")",
        "-size", "160x120", "xc:#10C020", "b_pages.tif", cwd=folder)
    run(convert, "-size", "100x100", "xc:white", "c_white.png", cwd=folder)
    os.mkdir(os.path.join(folder, "out"))
    return os.path.join(folder, "b_pages.tif")


def drive(vuemark, folder):
    shown = make_fixtures(folder)
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_ACCESSIBILITY="1", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    global program
    program = subprocess.Popen([vuemark, shown], env=env)
    try:
        desktop = pyatspi.Registry.getDesktop(0)
        application = wait_for("the program on the accessibility bus",
                               lambda: next((a for a in desktop if a is not None and a.name == "vuemark"), None),
                               timeout=3 * TIMEOUT)
        window = wait_for("the main window", lambda: application.childCount and application[0])
        check_controls_named(window)
        zoom = check_zoom_in(window)
        shot, centres = check_image_on_screen(window, zoom, folder)
        check_pixel_readout(window, centres)
        check_chinese_text(window, shot)
        check_pages(window)
        check_next_image(window, folder, shown)
        check_save_as(application, window, folder)
        check_print_to_pdf(application, window, folder)
        check_arrow_browse_rotate_save(application, window, folder)
        find(window, pyatspi.ROLE_LABEL, "vuemark")  # the status bar's last panel
        check_close_asks_about_changes(application, window)
        code = program.wait(TIMEOUT)
        check(code == 0, f"the program ended with code {code} after its close button")
        print("ok: the close button ends the program")
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: drive_viewer.py VUEMARK")
    with tempfile.TemporaryDirectory() as folder:
        try:
            drive(os.path.abspath(sys.argv[1]), folder)
        except Failure as failure:
            sys.exit(f"FAILED: {failure}")
    print("the viewer passed end to end")


if __name__ == "__main__":
    main()
