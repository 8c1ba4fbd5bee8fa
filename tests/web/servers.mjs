// The web servers a teacher puts the page on, as Debian installs them: each
// started on a port of its own on 127.0.0.1, serving a folder, with its
// configuration and logs in a temporary folder, with Debian's defaults for
// what matters to a page (the types of mime.types, compression where
// Debian turns it on: nginx for HTML, apache2's mod_deflate; no
// Cache-Control), and stopped again.
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { chmod, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const root = process.getuid?.() === 0;

// What each server needs, and its configuration for (port, folder, work).
export const servers = {
  nginx: {
    program: '/usr/sbin/nginx',
    configure: (port, folder, work) => [join(work, 'nginx.conf'), `
${root ? 'user root;' : ''}
daemon off;
worker_processes 1;
pid ${work}/nginx.pid;
error_log ${work}/error.log;
events { worker_connections 64; }
http {
  include /etc/nginx/mime.types;
  default_type application/octet-stream;
  sendfile on;
  gzip on;
  access_log ${work}/access.log;
  client_body_temp_path ${work}/body; proxy_temp_path ${work}/proxy; fastcgi_temp_path ${work}/fastcgi;
  uwsgi_temp_path ${work}/uwsgi; scgi_temp_path ${work}/scgi;
  server { listen 127.0.0.1:${port}; root ${folder}; index index.html; }
}`, ['-e', `${work}/error.log`, '-c', join(work, 'nginx.conf'), '-p', work]],
  },
  apache2: {
    program: '/usr/sbin/apache2',
    configure: (port, folder, work) => [join(work, 'apache2.conf'), `
ServerRoot /usr/lib/apache2
ServerName 127.0.0.1
Listen 127.0.0.1:${port}
PidFile ${work}/apache2.pid
Mutex file:${work} default
ErrorLog ${work}/error.log
${root ? 'User nobody\nGroup nogroup' : ''}
LoadModule mpm_event_module modules/mod_mpm_event.so
LoadModule authz_core_module modules/mod_authz_core.so
LoadModule mime_module modules/mod_mime.so
LoadModule dir_module modules/mod_dir.so
LoadModule filter_module modules/mod_filter.so
LoadModule deflate_module modules/mod_deflate.so
TypesConfig /etc/mime.types
AddOutputFilterByType DEFLATE text/html text/plain text/xml text/css text/javascript application/javascript application/json
DirectoryIndex index.html
DocumentRoot "${folder}"
<Directory "${folder}">
  Require all granted
</Directory>`, ['-X', '-f', join(work, 'apache2.conf')]],
  },
  lighttpd: {
    program: '/usr/sbin/lighttpd',
    configure: (port, folder, work) => [join(work, 'lighttpd.conf'), `
server.document-root = "${folder}"
server.bind = "127.0.0.1"
server.port = ${port}
server.errorlog = "${work}/error.log"
index-file.names = ( "index.html" )
include_shell "/usr/share/lighttpd/create-mime.conf.pl"
`, ['-D', '-f', join(work, 'lighttpd.conf')]],
  },
  busybox: {
    program: '/usr/bin/busybox',
    configure: (port, folder) => [null, null, ['httpd', '-f', '-p', `127.0.0.1:${port}`, '-h', folder]],
  },
  python: {
    program: '/usr/bin/python3',
    configure: (port, folder) => [null, null,
      ['-m', 'http.server', '--bind', '127.0.0.1', '--directory', folder, String(port)]],
  },
};

export function installed(name) {
  return existsSync(servers[name].program);
}

function freePort() {
  return new Promise((done, fail) => {
    const probe = createServer().once('error', fail).listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => done(port));
    });
  });
}

async function answers(url, until) {
  while (Date.now() < until) {
    try {
      await fetch(url, { method: 'HEAD' });
      return true;
    } catch {
      await new Promise((done) => setTimeout(done, 50));
    }
  }
  return false;
}

// Serves `folder` with server `name`; gives its address and stop().
export async function startServer(name, folder) {
  const server = servers[name];
  const work = await mkdtemp(join(tmpdir(), `refval-${name}-`));
  // Servers run as root drop to another user, which must read the folder.
  if (root) await chmod(work, 0o755);
  const port = await freePort();
  const [configFile, config, args] = server.configure(port, folder, work);
  if (configFile) await writeFile(configFile, config);
  const child = spawn(server.program, args, { stdio: ['ignore', 'ignore', 'pipe'] });
  let said = '';
  child.stderr.on('data', (data) => { said += data; });
  const url = `http://127.0.0.1:${port}/`;
  if (!(await answers(url, Date.now() + 10000))) {
    child.kill();
    throw new Error(`${name} did not start: ${said}`);
  }
  return {
    url,
    async stop() {
      const ended = new Promise((done) => child.once('exit', done));
      child.kill('SIGTERM');
      await Promise.race([ended, new Promise((done) => setTimeout(done, 3000))]);
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
      await rm(work, { recursive: true, force: true });
    },
  };
}
