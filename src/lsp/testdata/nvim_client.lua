-- Drives the linter's language server through Neovim's own client and
-- writes what it saw to results.txt, one line per fact.
vim.lsp.set_log_level('ERROR')
local root = vim.fn.getcwd()
local lines = {}
local function emit(s) table.insert(lines, s) end
local function finish()
  vim.fn.writefile(lines, root .. '/results.txt')
  vim.cmd('qa!')
end

local function base(uri) return vim.fn.fnamemodify(vim.uri_to_fname(uri), ':t') end
local function at(p) return p.line .. ':' .. p.character end
local function span(r) return at(r.start) .. '-' .. at(r['end']) end

local diags = {}
local exited = nil

local function main()
local id = vim.lsp.start_client({
  name = 'tarnwick',
  cmd = { root .. '/linter', '-lsp' },
  root_dir = root,
  workspace_folders = { { uri = vim.uri_from_fname(root), name = 'fixture' } },
  handlers = {
    ['textDocument/publishDiagnostics'] = function(_, result)
      diags[base(result.uri)] = result.diagnostics
    end,
  },
  on_exit = function(code) exited = code end,
})
if not id then
  emit('no client')
  return
end
local client = vim.lsp.get_client_by_id(id)

local function open(rel)
  vim.cmd('edit ' .. rel)
  local buf = vim.api.nvim_get_current_buf()
  vim.lsp.buf_attach_client(buf, id)
  return buf
end

local function showDiags(name)
  for _, d in ipairs(diags[name] or {}) do
    local line = 'diag ' .. name .. ' ' .. span(d.range) .. ' ' .. d.severity .. ' ' .. d.source .. ' ' ..
        d.code .. ' ' .. d.message
    for _, r in ipairs(d.relatedInformation or {}) do
      line = line .. ' | ' .. base(r.location.uri) .. ' ' .. span(r.location.range) .. ' ' .. r.message
    end
    emit(line)
  end
end

local b = open('servers/b.hcl')
local c = open('servers/c.hcl')
vim.wait(10000, function() return diags['b.hcl'] ~= nil and diags['c.hcl'] ~= nil end, 20)
showDiags('b.hcl')
showDiags('c.hcl')

local buri = vim.uri_from_bufnr(b)
local def = client.request_sync('textDocument/definition',
  { textDocument = { uri = buri }, position = { line = 0, character = 15 } }, 5000, b)
if def and def.result then emit('definition ' .. base(def.result.uri) .. ' ' .. span(def.result.range)) end

local sym = client.request_sync('textDocument/documentSymbol', { textDocument = { uri = buri } }, 5000, b)
for _, s in ipairs(sym and sym.result or {}) do
  emit('symbol ' .. s.name .. ' ' .. s.kind .. ' ' .. span(s.range) .. ' ' .. span(s.selectionRange))
end

local bad = client.request_sync('textDocument/definition',
  { textDocument = { uri = buri }, position = { line = 7, character = 0 } }, 5000, b)
if bad and bad.err then emit('error ' .. bad.err.code .. ' ' .. bad.err.message) end

local hov = client.request_sync('textDocument/hover',
  { textDocument = { uri = buri }, position = { line = 1, character = 3 } }, 5000, b)
if hov and hov.result then emit('hover ' .. hov.result.contents.value:gsub('\n', ' ')) end

local comp = client.request_sync('textDocument/completion',
  { textDocument = { uri = buri }, position = { line = 2, character = 0 } }, 5000, b)
local labels = {}
for _, item in ipairs(comp and comp.result or {}) do table.insert(labels, item.label) end
emit('completion ' .. table.concat(labels, ' '))

local fmt = client.request_sync('textDocument/formatting',
  { textDocument = { uri = buri }, options = { tabSize = 2, insertSpaces = true } }, 5000, b)
if fmt and fmt.result then
  vim.lsp.util.apply_text_edits(fmt.result, b, client.offset_encoding)
  emit('formatted ' .. table.concat(vim.api.nvim_buf_get_lines(b, 0, -1, false), '|'))
end

-- Renaming the duplicate key clears its diagnostic (an incremental change).
vim.api.nvim_buf_set_text(b, 0, 17, 0, 22, { 'other' })
vim.wait(10000, function() return diags['b.hcl'] ~= nil and #diags['b.hcl'] == 0 end, 20)
emit('after edit ' .. #(diags['b.hcl'] or { 'none' }))

client.stop()
vim.wait(10000, function() return exited ~= nil end, 20)
emit('exit ' .. tostring(exited))
end

-- Any failure still ends the editor, with the error among the results.
local ok, err = pcall(main)
if not ok then emit('lua error ' .. tostring(err)) end
finish()
