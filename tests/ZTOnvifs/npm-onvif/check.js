// The npm onvif client against the simulated camera: connect, profiles,
// stream and snapshot addresses, a PTZ move and stop. Prints one JSON object.
//   node check.js <host> <port> <user> <password>
'use strict';
const onvif = require('onvif');

const [host, port, username, password] = process.argv.slice(2);
const out = { connected: false, warnings: [] };
const done = () => {
    process.stdout.write(JSON.stringify(out) + '\n');
    process.exit(0);
};
setTimeout(() => { out.error = 'timed out'; done(); }, 20000);

const cam = new onvif.Cam({ hostname: host, port: Number(port), username, password, timeout: 5000 }, function (err) {
    if (err) {
        out.error = String(err.message || err);
        return done();
    }
    out.connected = true;
    out.profiles = (this.profiles || []).map((p) => p.$.token);
    out.uri = this.uri ? Object.keys(this.uri).sort() : [];
    // Refused calls still get a token to refuse.
    const token = out.profiles[0] || 'profile_1';
    this.getStreamUri({ protocol: 'RTSP', profileToken: token }, (e1, stream) => {
        out.stream = e1 ? null : stream.uri;
        out.streamError = e1 ? String(e1.message || e1) : null;
        this.getSnapshotUri({ profileToken: token }, (e2, snap) => {
            out.snapshot = e2 ? null : snap.uri;
            this.continuousMove({ profileToken: token, x: 0.5, y: -0.5, zoom: 0 }, (e3) => {
                out.move = !e3;
                out.moveError = e3 ? String(e3.message || e3) : null;
                this.stop({ profileToken: token, panTilt: true, zoom: true }, (e4) => {
                    out.stop = !e4;
                    done();
                });
            });
        });
    });
});
cam.on('warning', (w) => out.warnings.push(String(w)));
