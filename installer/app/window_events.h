// The window's own events: loaded, the licence link, the agreement box, the start label, the
// two small link buttons and the archive component's progress. All run on the window's thread.
#pragma once

namespace qz {

void on_window_loaded();
void on_licence_link_clicked();
void on_agree_clicked();
void on_start_label_clicked();
void on_contact_button_clicked();
void on_shop_button_clicked();
// The archive component's progress event: the percentage done. Gives nothing back, so it
// never stops the unpacking.
void on_zip_progress(int percentage);

// Left edge that centres a button of width `button_width` in a window of width
// `window_width`: W/2 - B/2 in double precision, truncated toward zero.
int centred_left(int window_width, int button_width);

}  // namespace qz
